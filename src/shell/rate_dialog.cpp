#include "shell/rate_dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/typed_number.h"
#include "core/database_manager.h"
#include "shell/app_pos.h"
#include "ui/dialogs.h"
#include "ui/icon_renderer.h"
#include "ui/number_entry.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

constexpr int WIDTH = 400;
constexpr int HEIGHT = 300;

// Montserrat when it registered, else the dialog falls back to Roboto.
QFont dialog_font(int size, bool bold = false) {
    // Size and weight come from the theme; the family alone is replaced when the theme's fonts did
    // not register.
    QFont f = Theme::font(size, bold);
    if (!Theme::fonts_registered()) f.setFamily(QStringLiteral("Roboto"));
    return f;
}

// The house label in the dialog's font.
QLabel* dialog_label(QWidget* parent, const QString& text, StyleRole role, int size, bool bold,
                     const char* object_name) {
    QLabel* label = make_label(parent, text, role, size, bold, object_name);
    label->setFont(dialog_font(size, bold));
    return label;
}

}  // namespace

QString RateDialog::plain_number(Rate value) {
    // No rate known: an empty entry, not a rate to save by mistake.
    return value.known() ? qs(entry_text(value)) : QString();
}

RateDialog::RateDialog(AppPOS& app)
    : ModalDialog(&app, "rate_dialog", QStringLiteral("Actualizar Tasa de Cambio"), WIDTH, HEIGHT),
      app_(app) {
    setFixedSize(WIDTH, HEIGHT);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 15);
    layout->setSpacing(6);
    layout->setAlignment(Qt::AlignHCenter);

    auto* icon = new QLabel(this);
    icon->setObjectName("rate_icon");
    icon->setFixedSize(40, 40);
    icon->setPixmap(app_.icon_factory().get_icon(QStringLiteral("refresh-cw"), 40,
                                                 theme_color(Theme::WARNING)));
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    layout->addWidget(dialog_label(this, QStringLiteral("Tasa del Día (Bs/$)"),
                                   StyleRole::text_label, 20, true, "lbl_rate_heading"),
                      0, Qt::AlignHCenter);
    layout->addWidget(
        dialog_label(this, QStringLiteral("Introduzca el valor actual del mercado o BCV"),
                     StyleRole::secondary_label, 12, false, "lbl_rate_hint"),
        0, Qt::AlignHCenter);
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
    const auto rate = read_rate_entry(entry_);
    if (!rate) return;
    Result stored;
    try {
        stored = app_.db().update_tasa_dolar(*rate);
    } catch (const std::exception& e) {
        stored = {false, e.what()};
    }
    if (!stored.ok) {
        Dialogs::instance().error(this, QStringLiteral("Error"), qs(stored.message));
        return;
    }
    app_.apply_rates(*rate, std::nullopt, std::nullopt);
    Dialogs::instance().info(this, QStringLiteral("Éxito"),
                             QStringLiteral("Tasa actualizada correctamente"));
    accept();
}

}  // namespace pos
