/*
 * Finds the sale's confirmation among the application's top-level windows and answers it with
 * simulated keys. Keys go to whichever widget has focus, not to the dialog itself, so
 * answer_checkout first waits until focus is inside the confirmation and only then presses.
 */
#include "qt_support/checkout_driver.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include "modules/pos/checkout_dialog.h"

namespace pos::test {

CheckoutDialog* open_checkout() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CheckoutDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

CheckoutDialog* checkout_with_keyboard() {
    CheckoutDialog* dialog = nullptr;
    // The dialog is looked up afresh on each poll, because events run between polls and may open
    // or close it; on a timeout its last value picks the message below.
    const bool ready = QTest::qWaitFor(
        [&] {
            dialog = open_checkout();
            QWidget* focus = QApplication::focusWidget();
            return dialog != nullptr && focus != nullptr && focus->window() == dialog;
        },
        3000);
    EXPECT_TRUE(ready) << (dialog ? "the confirmation does not hold the keyboard"
                                  : "no confirmation came up");
    return ready ? dialog : nullptr;
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "nothing holds the keyboard";
    QTest::keyClick(target, key, modifiers);
}

void type(const QString& text) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "nothing holds the keyboard";
    QTest::keyClicks(target, text);
}

void answer_checkout(bool sell) {
    ASSERT_NE(checkout_with_keyboard(), nullptr);
    press(sell ? Qt::Key_Return : Qt::Key_Escape);
}

}  // namespace pos::test
