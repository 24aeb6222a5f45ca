#pragma once

// The sale's confirmation worked with the keys a cashier presses: after F5
// it holds the keyboard; the keys go where the keyboard is.

#include <QString>
#include <Qt>

namespace pos {
class CheckoutDialog;
}

namespace pos::test {

// The open confirmation once one of its fields holds the keyboard (up to
// 3 s); a failure and nullptr when none comes.
CheckoutDialog* checkout_with_keyboard();
// The open confirmation, or nullptr.
CheckoutDialog* open_checkout();

// A key, or a text key by key, into the widget holding the keyboard (a
// failure when none does).
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void type(const QString& text);

// F5 has opened the confirmation: Return sells as offered, Escape goes back.
// Fails when no confirmation holds the keyboard.
void answer_checkout(bool sell);

}  // namespace pos::test
