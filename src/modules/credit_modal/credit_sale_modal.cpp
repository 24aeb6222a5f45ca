/*
 * Shows a window around a ClientManager in selection mode and passes the chosen row to the
 * callback. Construction does it all, down to showing the window; the answer comes later through
 * the callback, and closing by Escape skips it.
 */
#include "modules/credit_modal/credit_sale_modal.h"

#include <utility>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

#include "components/client_manager.h"
#include "ui/theme.h"

namespace pos {

CreditSaleModal::CreditSaleModal(QWidget* parent, DatabaseManager& db, Callback callback)
    : QWidget(parent, Qt::Window), callback_(std::move(callback)) {
    setObjectName("credit_sale_modal");
    setWindowTitle(QStringLiteral("Selección de Cliente - Velmora POS"));
    // The window deletes itself on closing, so it must be created with new and its pointer not
    // used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_StyledBackground);
    Theme::set_role(this, StyleRole::surface);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* band = new QFrame(this);
    band->setObjectName("modal_header");
    band->setFixedHeight(70);
    Theme::set_role(band, StyleRole::bar);
    auto* band_layout = new QHBoxLayout(band);
    band_layout->setContentsMargins(20, 0, 20, 0);
    auto* title = new QLabel(QStringLiteral("Asignar Cliente a la Venta"), band);
    title->setObjectName("lbl_asignar_cliente");
    title->setFont(Theme::font(Theme::FONT_SIZE_XL, true));
    Theme::set_role(title, StyleRole::primary_label);
    band_layout->addWidget(title, 0, Qt::AlignVCenter | Qt::AlignLeft);
    layout->addWidget(band);

    auto* body = new QVBoxLayout();
    body->setContentsMargins(20, 20, 20, 20);
    manager_ = new ClientManager(this, db, ClientManager::Mode::select);
    // The callback runs while the window is still open. close() only schedules the deletion, so
    // the manager can finish emitting its signal.
    connect(manager_, &ClientManager::chosen, this, [this](const QStringList& row) {
        if (callback_) callback_(row);
        close();
    });
    body->addWidget(manager_);
    layout->addLayout(body, 1);

    // A small window of the terminal closes with Escape, as its dialogs do.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    Theme::center_window(this, 900, 650);
    // show() does not block: the constructor returns at once, although the other windows take no
    // input until this one closes.
    show();
    activateWindow();
}

}  // namespace pos
