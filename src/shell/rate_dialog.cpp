#include "shell/rate_dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/database_manager.h"
#include "core/rates/rate_sync.h"
#include "shell/app_pos.h"
#include "shell/sidebar.h"
#include "ui/dialogs.h"
#include "ui/icon_renderer.h"
#include "ui/theme.h"

namespace pos {
namespace {

// Montserrat when it registered, else the dialog falls back to Roboto.
QFont dialog_font(int size, bool bold = false) {
    QFont f = Theme::font(size, bold);
    if (!Theme::fonts_registered()) f.setFamily(QStringLiteral("Roboto"));
    return f;
}

}  // namespace

QString RateDialog::plain_number(Rate value) {
    return QString::fromStdString(value.to_short_string());
}

RateDialog::RateDialog(AppPOS& app) : QDialog(&app), app_(app) {
    setObjectName("rate_dialog");
    setWindowTitle(QStringLiteral("Actualizar Tasa de Cambio"));
    setModal(true);
    setFixedSize(400, 300);
    Theme::set_role(this, StyleRole::surface);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        move(g.width() / 2 - 200, g.height() / 2 - 150);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 15);
    layout->setSpacing(6);
    layout->setAlignment(Qt::AlignHCenter);

    auto* icon = new QLabel(this);
    icon->setObjectName("rate_icon");
    icon->setFixedSize(40, 40);
    icon->setPixmap(
        app_.icon_factory().get_icon(QStringLiteral("refresh-cw"), 40, QColor(Theme::WARNING)));
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    auto* heading = new QLabel(QStringLiteral("Tasa del Día (Bs/$)"), this);
    heading->setObjectName("lbl_rate_heading");
    heading->setFont(dialog_font(20, true));
    Theme::set_role(heading, StyleRole::text_label);
    layout->addWidget(heading, 0, Qt::AlignHCenter);

    auto* hint = new QLabel(QStringLiteral("Introduzca el valor actual del mercado o BCV"), this);
    hint->setObjectName("lbl_rate_hint");
    hint->setFont(dialog_font(12));
    Theme::set_role(hint, StyleRole::secondary_label);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addSpacing(6);

    entry_ = new QLineEdit(plain_number(app_.tasa_val()), this);
    entry_->setObjectName("entry_tasa");
    entry_->setAccessibleName(QStringLiteral("Tasa del Día (Bs/$)"));
    Theme::apply_input_style(entry_, 45);  // taller than the usual entry
    entry_->setFixedSize(280, 45);
    entry_->setAlignment(Qt::AlignCenter);
    entry_->setFont(dialog_font(16));
    layout->addWidget(entry_, 0, Qt::AlignHCenter);
    layout->addSpacing(6);

    QPushButton* button = Theme::make_button(this, {.text = QStringLiteral("GUARDAR CAMBIOS"),
                                                    .role = StyleRole::warning_button,
                                                    .object_name = "btn_guardar_tasa",
                                                    .width = 280,
                                                    .height = 45});
    button->setFont(dialog_font(14, true));
    connect(button, &QPushButton::clicked, this, &RateDialog::save);
    connect(entry_, &QLineEdit::returnPressed, this, &RateDialog::save);
    layout->addWidget(button, 0, Qt::AlignHCenter);
}

void RateDialog::save() {
    const auto rate = parse_manual_rate(entry_->text().toStdString());
    if (!rate) {
        Dialogs::instance().error(this, QStringLiteral("Error"),
                                  QStringLiteral("Ingrese un valor numérico válido mayor a cero"));
        return;
    }
    Result stored;
    try {
        stored = app_.db().update_tasa_dolar(*rate);
    } catch (const std::exception& e) {
        stored = {false, e.what()};
    }
    if (!stored.ok) {
        Dialogs::instance().error(this, QStringLiteral("Error"),
                                  QString::fromStdString(stored.message));
        return;
    }
    app_.set_tasa_val(*rate);
    if (Sidebar* sidebar = app_.sidebar()) sidebar->update_tasa(*rate, sidebar->usdt_val());
    Dialogs::instance().info(this, QStringLiteral("Éxito"),
                             QStringLiteral("Tasa actualizada correctamente"));
    accept();
}

}  // namespace pos
