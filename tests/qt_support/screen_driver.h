#pragma once

// Driving a screen as a person does: controls found by object name under a
// root (a screen, a window), clicked with the mouse and typed into with the
// keyboard only when a person could (on show and enabled). Every miss fails
// the test with the name it looked for, never a crash on a null pointer.

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>
#include <QObject>
#include <QString>

class QWidget;

namespace pos::test {

// The child of `root` named `name` of type T; a failure and nullptr when
// there is none.
template <class T = QWidget>
T* find(const QObject* root, const QString& name) {
    if (root == nullptr) {
        ADD_FAILURE() << "no window to look in for " << name.toStdString();
        return nullptr;
    }
    T* found = root->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << "no " << T::staticMetaObject.className() << " named "
                              << name.toStdString() << " in " << root->metaObject()->className()
                              << " " << root->objectName().toStdString();
    return found;
}

// A left click in the middle of the control once the screen has handled its
// pending events, then the events the click posted. Fails (and does not
// click) when the control is missing, hidden or disabled.
void click(const QObject* root, const QString& name);

// The text a label, button, entry or drop-down shows; a failure and "" when
// there is no such control.
QString text_of(const QObject* root, const QString& name);

// Replaces an entry's text: select all, then one key click per character
// (letters beyond ASCII as the key events with text a keyboard layout
// sends). Fails when the entry is missing, hidden or disabled.
void retype(const QObject* root, const QString& name, const QString& text);

// Whether a toast saying `text` is shown on `window` (the toast's own
// window: the outermost one of its caller) at this moment.
bool toast_shown(const QWidget* window, const QString& text);

// The files directly in `folder`, by path; none when it does not exist.
std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder);

}  // namespace pos::test
