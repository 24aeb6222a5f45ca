/*
 * Works a screen's widgets by object name and reads back what they show. click and retype go
 * through usable, which lets pending events run and fails the test when the control is hidden or
 * disabled; both run events once more before they return. text_of and toast_shown only read,
 * without waiting.
 */
#include "qt_support/screen_driver.h"

#include <algorithm>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace pos::test {

namespace {

// The control once the screen has handled its pending events (children shown
// by their layouts, replaced ones deleted: what a person sees), if a person
// could `act` on it now; a failure saying why and nullptr otherwise.
template <class T>
T* usable(const QObject* root, const QString& name, const char* act) {
    QTest::qWait(0);
    T* w = find<T>(root, name);
    if (w == nullptr) return nullptr;
    const char* why = !w->isVisible()   ? "it is not on show"
                      : !w->isEnabled() ? "it is disabled"
                                        : "";
    if (*why == '\0') return w;
    ADD_FAILURE() << "cannot " << act << " " << name.toStdString() << ": " << why;
    return nullptr;
}

}  // namespace

void click(const QObject* root, const QString& name) {
    auto* w = usable<QWidget>(root, name, "click");
    if (w == nullptr) return;
    QTest::mouseClick(w, Qt::LeftButton);
    QTest::qWait(0);
}

QString text_of(const QObject* root, const QString& name) {
    // Looked up without usable, so a hidden or disabled widget still gives its text.
    auto* w = find<QWidget>(root, name);
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (w != nullptr) ADD_FAILURE() << name.toStdString() << " shows no text to read";
    return {};
}

void retype(const QObject* root, const QString& name, const QString& text) {
    auto* entry = usable<QLineEdit>(root, name, "type into");
    if (entry == nullptr) return;
    entry->setFocus();
    entry->selectAll();
    // A deletion by key emits textEdited, which clear() would not; with an empty text it is the
    // only key sent.
    QTest::keyClick(entry, Qt::Key_Backspace);
    // QTest's key table is ASCII only.
    for (const QChar c : text) {
        // 'a' (0x61) goes by its key; 'ñ' (0xF1) is outside the table, so it travels as text with
        // an unknown key.
        if (c.unicode() < 0x80)
            QTest::keyClick(entry, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QTest::qWait(0);
}

bool toast_shown(const QWidget* window, const QString& text) {
    if (window == nullptr) return false;
    for (const QWidget* toast : window->findChildren<QWidget*>(QStringLiteral("toast")))
        if (toast->isVisible() && toast->accessibleName() == text) return true;
    return false;
}

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) out.push_back(e.path());
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace pos::test
