#include "qt_support/screen_driver.h"

#include <algorithm>
#include <string>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace pos::test {

namespace {

// Why a person could not use `w` now; empty when they could.
std::string unusable(const QWidget* w) {
    if (!w->isVisible()) return "it is not on show";
    if (!w->isEnabled()) return "it is disabled";
    return {};
}

}  // namespace

void click(const QObject* root, const QString& name) {
    // What a person sees is the screen after its pending events: children
    // shown by their layouts, replaced ones deleted.
    QTest::qWait(0);
    auto* w = find<QWidget>(root, name);
    if (w == nullptr) return;
    const std::string why = unusable(w);
    if (!why.empty()) {
        ADD_FAILURE() << "cannot click " << name.toStdString() << ": " << why;
        return;
    }
    QTest::mouseClick(w, Qt::LeftButton);
    QTest::qWait(0);
}

QString text_of(const QObject* root, const QString& name) {
    auto* w = find<QWidget>(root, name);
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (w != nullptr) ADD_FAILURE() << name.toStdString() << " shows no text to read";
    return {};
}

void retype(const QObject* root, const QString& name, const QString& text) {
    QTest::qWait(0);  // as for a click
    auto* entry = find<QLineEdit>(root, name);
    if (entry == nullptr) return;
    const std::string why = unusable(entry);
    if (!why.empty()) {
        ADD_FAILURE() << "cannot type into " << name.toStdString() << ": " << why;
        return;
    }
    entry->setFocus();
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Backspace);
    // QTest's key table is ASCII only.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(entry, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QTest::qWait(0);
}

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace pos::test
