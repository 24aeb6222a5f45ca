#include "shell/module_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/screen_kit.h"
#include "ui/session_timer.h"
#include "ui/theme.h"

namespace pos {

// The record is a function-local static, built on the first call, so the returned reference stays
// valid for the rest of the program. This is the one kind with a fixed header.
const ModuleWindow::Kind& ModuleWindow::pos_kind() {
    static const Kind k{"pos_window",
                        QStringLiteral("Terminal de Ventas - Velmora POS"),
                        1200,
                        800,
                        QStringLiteral("TERMINAL DE VENTAS"),
                        true};
    return k;
}
const ModuleWindow::Kind& ModuleWindow::inventory_kind() {
    static const Kind k{"inv_window",
                        QStringLiteral("Gestión de Inventario"),
                        1100,
                        700,
                        QStringLiteral("INVENTARIO"),
                        false};
    return k;
}
const ModuleWindow::Kind& ModuleWindow::cxc_kind() {
    static const Kind k{"cxc_window", QStringLiteral("Cuentas por Cobrar"), 1100,
                        700,          QStringLiteral("CUENTAS POR COBRAR"), false};
    return k;
}
const ModuleWindow::Kind& ModuleWindow::bakery_kind() {
    static const Kind k{"bakery_window",
                        QStringLiteral("Módulo de Panadería - Escandallos y Producción"),
                        1100,
                        750,
                        QStringLiteral("PRODUCCIÓN Y COSTEO"),
                        false};
    return k;
}

ModuleWindow::ModuleWindow(QWidget* owner, const Kind& kind, const QString& user_name,
                           std::optional<std::chrono::system_clock::time_point> login_time,
                           const Clock& clock)
    : QWidget(owner, Qt::Window) {
    setObjectName(kind.object_name);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kind.title);
    // Its size when not maximised: fitted onto a screen smaller than it.
    Theme::center_window(this, kind.width, kind.height);
    Theme::set_role(this, StyleRole::page);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    header_ = new QFrame(this);
    header_->setObjectName("module_header");
    Theme::set_role(header_, StyleRole::bar);
    if (kind.fixed_header)
        header_->setFixedHeight(45);
    else
        header_->setMinimumHeight(45);
    auto* hl = new QHBoxLayout(header_);
    hl->setContentsMargins(15, 0, 15, 0);
    header_label_ = make_label(
        header_, QStringLiteral("👤 ") + user_name + QStringLiteral(" | ") + kind.header_suffix,
        StyleRole::primary_label, 12, true, "lbl_module_header");
    hl->addWidget(header_label_);
    hl->addStretch(1);
    session_timer_ = new SessionTimer(header_, login_time, clock);
    hl->addWidget(session_timer_);
    outer->addWidget(header_);

    body_ = new QWidget(this);
    body_->setObjectName("module_body");
    body_layout_ = new QVBoxLayout(body_);
    body_layout_->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(body_, 1);
}

void ModuleWindow::set_content(QWidget* screen) {
    if (!screen) return;
    // Deletion is deferred to the event loop, so the old screen may itself be the caller. A null
    // screen has already returned above and leaves the current one in place.
    if (content_) content_->deleteLater();
    screen->setParent(body_);
    body_layout_->addWidget(screen);
    content_ = screen;
}

void ModuleWindow::bring_to_front() {
    if (isMinimized() || !isVisible()) showMaximized();
    raise();
    activateWindow();
    // The screen names where its user types next (its focus proxy); without
    // one the window's first control takes the keys, never the window itself.
    if (content_ && content_->focusProxy()) focus_soon(content_);
}

void ModuleWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // The object still exists while receivers run; the delete-on-close attribute acts after this
    // handler returns.
    emit closed();
}

}  // namespace pos
