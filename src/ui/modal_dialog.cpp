#include "ui/modal_dialog.h"

#include "ui/theme.h"

namespace pos {

ModalDialog::ModalDialog(QWidget* parent, const char* object_name, const QString& title, int width,
                         int height)
    : QDialog(parent) {
    setObjectName(QLatin1String(object_name));
    setWindowTitle(title);
    // Application-wide, not only over the parent: the other module windows
    // must not take input while the dialog waits for an answer.
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground, true);
    Theme::set_role(this, StyleRole::surface);
    Theme::center_window(this, width, height);
}

void ModalDialog::open() {
    setResult(0);
    show();
}

}  // namespace pos
