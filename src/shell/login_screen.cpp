#include "shell/login_screen.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/net/service_endpoints.h"
#include "ui/dialogs.h"
#include "ui/icon_renderer.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

LoginScreen::LoginScreen(QWidget* parent, IconRenderer& icons, const ServiceEndpoints& links,
                         const QString& username, const QString& password, bool remember,
                         std::function<bool(const QUrl&)> open_url)
    : QWidget(parent), icons_(icons) {
    if (!open_url) open_url = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    setObjectName("login_screen");
    auto* outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);

    auto* card = new QFrame(this);
    card->setObjectName("login_card");
    card->setFixedSize(400, 580);
    Theme::set_role(card, StyleRole::card);
    outer->addWidget(card, 0, Qt::AlignCenter);

    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(25, 35, 25, 25);
    cl->setSpacing(10);
    cl->setAlignment(Qt::AlignHCenter);

    auto* icon = new QLabel(card);
    icon->setObjectName("login_icon");
    icon->setPixmap(icons_.get_icon(QStringLiteral("user"), 60, theme_color(Theme::PRIMARY)));
    icon->setFixedSize(60, 60);
    Theme::set_role(icon, StyleRole::icon_label);
    cl->addWidget(icon, 0, Qt::AlignHCenter);

    cl->addWidget(make_label(card, QStringLiteral("SISTEMA POS"), StyleRole::text_label, 28, true,
                             "lbl_login_title"),
                  0, Qt::AlignHCenter);
    cl->addWidget(make_label(card, QStringLiteral("Consola de Administración Profesional"),
                             StyleRole::secondary_label, 12, false, "lbl_login_subtitle"),
                  0, Qt::AlignHCenter);
    cl->addSpacing(20);

    user_ = make_entry(card, "entry_usuario", QStringLiteral("Nombre de usuario"), username, 300);
    user_->setPlaceholderText(QStringLiteral("Nombre de usuario"));
    cl->addWidget(user_, 0, Qt::AlignHCenter);

    password_ = make_entry(card, "entry_password", QStringLiteral("Contraseña"), password, 300);
    password_->setPlaceholderText(QStringLiteral("Contraseña"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setTextMargins(0, 0, 34, 0);
    // Masked with "*", not the style's bullet.
    Theme::set_role(password_, StyleRole::password_entry);
    // The eye sits inside the entry's right end.
    eye_ = new QPushButton(password_);
    eye_->setObjectName("btn_toggle_password");
    eye_->setFixedSize(30, 30);
    eye_->setCursor(Qt::PointingHandCursor);
    eye_->setFocusPolicy(Qt::NoFocus);
    Theme::set_role(eye_, StyleRole::flat_button);
    eye_->setAccessibleName(QStringLiteral("Mostrar contraseña"));
    eye_->setToolTip(QStringLiteral("Mostrar contraseña"));
    eye_->setIcon(
        QIcon(icons_.get_icon(QStringLiteral("eye"), 18, theme_color(Theme::TEXT_MUTED))));
    auto* pl = new QHBoxLayout(password_);
    pl->setContentsMargins(0, 0, 4, 0);
    pl->addStretch(1);
    pl->addWidget(eye_, 0, Qt::AlignVCenter);
    connect(eye_, &QPushButton::clicked, this, &LoginScreen::toggle_password);
    cl->addWidget(password_, 0, Qt::AlignHCenter);

    remember_ = new QCheckBox(QStringLiteral("Recordar Datos de Acceso"), card);
    remember_->setObjectName("chk_recordar");
    remember_->setFont(Theme::font(12));
    remember_->setChecked(remember);
    Theme::set_role(remember_, StyleRole::check_box);
    cl->addWidget(remember_, 0, Qt::AlignHCenter);
    remember_->setFixedWidth(300);
    cl->addSpacing(10);

    QPushButton* login = Theme::make_button(card, {.text = QStringLiteral(" INGRESAR AL SISTEMA"),
                                                   .role = StyleRole::accent_button,
                                                   .object_name = "btn_ingresar",
                                                   .font_size = 14,
                                                   .width = 300,
                                                   .height = 50});
    login->setIcon(QIcon(icons_.get_icon(QStringLiteral("log-in"), 20, QColor(Qt::white))));
    connect(login, &QPushButton::clicked, this, &LoginScreen::login_requested);
    cl->addWidget(login, 0, Qt::AlignHCenter);
    cl->addSpacing(15);

    auto add_link = [&](const char* name, const QString& text, StyleRole role,
                        const std::string& url) {
        auto* link = new QPushButton(text, card);
        link->setObjectName(name);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        QFont f = Theme::font(11);
        f.setUnderline(true);
        link->setFont(f);
        Theme::set_role(link, role);
        const QUrl target(qs(url));
        connect(link, &QPushButton::clicked, this, [this, target, text, open_url] {
            if (open_url(target)) return;
            // No browser (a bare desktop, a kiosk): the address, to copy.
            Dialogs::instance().info(
                this, text,
                QStringLiteral("No se pudo abrir el navegador. Copie esta dirección y ábrala en "
                               "un navegador:\n\n%1")
                    .arg(target.toString()));
        });
        cl->addWidget(link, 0, Qt::AlignHCenter);
    };
    add_link("link_manual", QStringLiteral("Manual de Primeros Pasos"), StyleRole::primary_label,
             links.guide_url);
    add_link("link_catalogo", QStringLiteral("Catálogo Detallado de Módulos"),
             StyleRole::primary_label, links.catalogue_url);
    add_link("link_soporte", QStringLiteral("Soporte Técnico (WhatsApp)"), StyleRole::success_label,
             links.support_url);
    cl->addStretch(1);
}

// The accessors return the fields exactly as they stand, with any leading or trailing spaces kept.
QString LoginScreen::username() const { return user_->text(); }
QString LoginScreen::password() const { return password_->text(); }
bool LoginScreen::remember() const { return remember_->isChecked(); }
bool LoginScreen::password_masked() const { return password_->echoMode() == QLineEdit::Password; }

void LoginScreen::toggle_password() {
    const bool show = password_masked();
    password_->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    const QString tip =
        show ? QStringLiteral("Ocultar contraseña") : QStringLiteral("Mostrar contraseña");
    eye_->setIcon(QIcon(icons_.get_icon(show ? QStringLiteral("eye-off") : QStringLiteral("eye"),
                                        18, theme_color(Theme::TEXT_MUTED))));
    eye_->setToolTip(tip);
    eye_->setAccessibleName(tip);
}

// Focus is chosen at each show, not once in the constructor, so it follows what the fields hold at
// that moment. With both filled in, the password gets it.
void LoginScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    (user_->text().isEmpty() ? user_ : password_)->setFocus(Qt::OtherFocusReason);
}

void LoginScreen::keyPressEvent(QKeyEvent* event) {
    // Keys the entries and buttons leave alone arrive here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return is the main key and Enter the one on the keypad. Leaving without calling the base
        // class keeps the event accepted, so the parent widgets do not handle the same key press
        // again.
        emit login_requested();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace pos
