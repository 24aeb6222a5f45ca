#include "ui/dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace pos {

namespace {

// A function-local static is built at its first use, so it works whatever order the program's
// other statics are initialised in.
std::unique_ptr<Dialogs>& installed() {
    static std::unique_ptr<Dialogs> dialogs;
    return dialogs;
}

// A box with one "Aceptar" button: the program speaks Spanish even where no
// translation of the toolkit is installed.
void show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    // Texts carry user input (names, server messages): never read as markup.
    box.setTextFormat(Qt::PlainText);
    // An address or a path in a box can be copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    box.exec();
}

}  // namespace

Dialogs& Dialogs::instance() {
    // The holder is looked at again on each call, so an install or a reset takes effect at once.
    if (installed()) return *installed();
    static QtDialogs real;
    return real;
}

// The previous service is destroyed here; a reference taken from instance() earlier must not be
// used afterwards.
void Dialogs::install(std::unique_ptr<Dialogs> dialogs) { installed() = std::move(dialogs); }

void QtDialogs::info(QWidget* parent, const QString& title, const QString& text) {
    show_box(parent, QMessageBox::Information, title, text);
}

void QtDialogs::warning(QWidget* parent, const QString& title, const QString& text) {
    show_box(parent, QMessageBox::Warning, title, text);
}

void QtDialogs::error(QWidget* parent, const QString& title, const QString& text) {
    show_box(parent, QMessageBox::Critical, title, text);
}

bool Dialogs::yes_by_default(Question kind) {
    // A cashier confirms a sale with Return; a stray Return never loses data.
    return kind == Question::confirm;
}

bool QtDialogs::ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    return ask(parent, title, text, Question::guard);
}

bool QtDialogs::ask_to_confirm(QWidget* parent, const QString& title, const QString& text) {
    return ask(parent, title, text, Question::confirm);
}

bool QtDialogs::ask(QWidget* parent, const QString& title, const QString& text, Question kind) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QStringLiteral("Sí"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    box.setDefaultButton(yes_by_default(kind) ? yes : no);
    // Escape always backs out.
    box.setEscapeButton(no);
    box.exec();
    // Only a press of "Sí" gives true; Escape counts as "No".
    return box.clickedButton() == yes;
}

std::optional<QString> QtDialogs::ask_text(QWidget* parent, const QString& title,
                                           const QString& label, const QString& initial) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(initial);
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setOkButtonText(QStringLiteral("Aceptar"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    // Accepting an empty field returns an empty string, which differs from the nullopt of a
    // cancel.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> QtDialogs::choose_folder(QWidget* parent, const QString& title,
                                                const QString& start) {
    // A folder that is gone would open the chooser in the working folder.
    QString from = start;
    while (!from.isEmpty() && !QFileInfo(from).isDir()) {
        const QString up = QFileInfo(from).path();
        from = up == from ? QString() : up;
    }
    const QString folder = QFileDialog::getExistingDirectory(parent, title, from);
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

}  // namespace pos
