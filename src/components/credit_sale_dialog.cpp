/*
 * Assembles the client picker from a fixed header band and a ClientManager in select mode that
 * fills the rest of the window. A row confirmed in the manager is passed on through the dialog's
 * own signal, and then the window closes. Closing with Escape emits nothing, so a listener hears
 * only of a confirmed choice.
 */
#include "components/credit_sale_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

#include "components/client_manager.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

CreditSaleDialog::CreditSaleDialog(QWidget* parent, DatabaseManager& db)
    : ModalDialog(parent, "credit_sale_modal", QStringLiteral("Selección de Cliente - Velmora POS"),
                  900, 650) {
    auto* layout = new QVBoxLayout(this);
    // No outer margin, so the band reaches the window's edges; the body layout brings its own 20
    // pixels.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* band = new QFrame(this);
    band->setObjectName("modal_header");
    band->setFixedHeight(70);
    Theme::set_role(band, StyleRole::bar);
    auto* band_layout = new QHBoxLayout(band);
    band_layout->setContentsMargins(20, 0, 20, 0);
    band_layout->addWidget(
        make_label(band, QStringLiteral("Asignar Cliente a la Venta"), StyleRole::primary_label,
                   Theme::FONT_SIZE_XL, true, "lbl_asignar_cliente"),
        0, Qt::AlignVCenter | Qt::AlignLeft);
    layout->addWidget(band);

    auto* body = new QVBoxLayout();
    body->setContentsMargins(20, 20, 20, 20);
    manager_ = new ClientManager(this, db, ClientManager::Mode::select);
    connect(manager_, &ClientManager::chosen, this, [this](const QStringList& row) {
        // The row goes out before close(), while the dialog is still open.
        emit chosen(row);
        close();
    });
    body->addWidget(manager_);
    layout->addLayout(body, 1);

    // Escape closes the picker whichever of its controls has the keyboard.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

}  // namespace pos
