#pragma once

#include <QDialog>
#include <QString>

namespace pos {

// The one shape of a modal window: a QDialog over the application, on the
// `surface` backdrop, centred at width x height, deleted when closed. Callers
// open it with open() (it never blocks) and listen to saved() or deleted(), or
// to a typed signal of the subclass that carries the chosen value.
class ModalDialog : public QDialog {
    Q_OBJECT
  public:
    ModalDialog(QWidget* parent, const char* object_name, const QString& title, int width,
                int height);

    // Shows the dialog and returns at once. QDialog::open() would make it
    // modal over its parent window only; this one keeps the whole program
    // waiting.
    void open() override;

  signals:
    // The window stored something: the list behind it reloads.
    void saved();
    // The window removed something: the list behind it reloads.
    void deleted();
};

}  // namespace pos
