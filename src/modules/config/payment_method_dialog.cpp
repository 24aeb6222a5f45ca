/*
 * Creates, edits or deletes one payment method in a modal window. The optional row given to the
 * constructor chooses the mode: without it the form starts blank and guardar adds a method; with
 * it the fields are filled, guardar updates that row's id and a delete button appears. guardar and
 * eliminar leave the window open when the database refuses, and on success they emit their signal
 * before accept(), so a listener can reload its list.
 */
#include "modules/config/payment_method_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/database_manager.h"
#include "modules/config/config_widgets.h"
#include "ui/dialogs.h"
#include "ui/field_names.h"
#include "ui/screen_kit.h"

namespace pos {

namespace {

constexpr int FIELD_WIDTH = 320;
// The column is 50 pixels wider than the fields, which is the extra room for the check box texts.
// In a window 420 wide it leaves (420 - 370) / 2 = 25 pixels on each side.
constexpr int COLUMN_WIDTH = 370;
constexpr int WIDTH = 420;
constexpr int HEIGHT = 600;  // room for the currency and the cash flag

}  // namespace

// The title reads metodo before metodo_ takes it over: the base class is initialised ahead of the
// members, so the move comes last.
PaymentMethodDialog::PaymentMethodDialog(QWidget* parent, DatabaseManager& db, IconRenderer& icons,
                                         std::optional<MetodoPagoRow> metodo)
    : ModalDialog(parent, "payment_method_dialog",
                  metodo ? QStringLiteral("Editar: ") + qs(metodo->metodo_pago_nombre)
                         : QStringLiteral("Configurar Pago"),
                  WIDTH, HEIGHT),
      db_(db),
      metodo_(std::move(metodo)) {
    build_ui(icons);
}

void PaymentMethodDialog::build_ui(IconRenderer& icons) {
    // One centred column: the check box's text is wider than the fields.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 30, 0, 30);
    auto* column = new QWidget(this);
    column->setFixedWidth(COLUMN_WIDTH);
    outer->addWidget(column, 1, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    layout->addWidget(make_label(column, QStringLiteral("Detalles del Canal"),
                                 StyleRole::primary_label, 20, true, "lbl_detalles_canal"),
                      0, Qt::AlignHCenter);
    layout->addSpacing(14);

    layout->addWidget(make_label(column, QStringLiteral("Nombre del Método:"),
                                 StyleRole::secondary_label, 12, true),
                      0, Qt::AlignLeft);
    entry_nombre_ = make_entry(column, "entry_nombre_metodo", QStringLiteral("Nombre del Método"),
                               metodo_ ? qs(metodo_->metodo_pago_nombre) : QString(), FIELD_WIDTH);
    layout->addWidget(entry_nombre_);
    layout->addSpacing(8);

    layout->addWidget(
        make_label(column, QStringLiteral("Moneda:"), StyleRole::secondary_label, 12, true), 0,
        Qt::AlignLeft);
    combo_moneda_ = new QComboBox(column);
    combo_moneda_->setObjectName("combo_moneda");
    combo_moneda_->setAccessibleName(QStringLiteral("Moneda"));
    // guardar stores the text of the chosen item, so these words are data as well as labels.
    // Changing one changes what is written and what an existing row is matched against.
    combo_moneda_->addItems({QStringLiteral("USD"), QStringLiteral("Bs")});
    Theme::apply_combo_style(combo_moneda_);
    combo_moneda_->setFixedWidth(FIELD_WIDTH);
    // A combo that isn't editable ignores a text it doesn't hold, so a row with another currency
    // would show the first item, USD. A new method starts there as well.
    if (metodo_) combo_moneda_->setCurrentText(qs(metodo_->moneda));
    layout->addWidget(combo_moneda_);
    layout->addSpacing(8);

    // Each call adds its box to the layout at once, so the order of the calls is the order on
    // screen.
    const auto check_box = [column, layout](const QString& text, const char* name, bool checked) {
        auto* box = new QCheckBox(text, column);
        box->setObjectName(QLatin1String(name));
        box->setFont(Theme::font(11));
        Theme::set_role(box, StyleRole::check_box);
        box->setChecked(checked);
        layout->addWidget(box);
        return box;
    };
    // Without a row the condition is false before the row is read, so both flags start unticked
    // for a new method.
    chk_efectivo_ = check_box(QStringLiteral("Es efectivo: entra en la gaveta y da cambio"),
                              "chk_efectivo", metodo_ && metodo_->efectivo != 0);
    chk_referencia_ = check_box(QStringLiteral("Solicitar número de referencia/comprobante"),
                                "chk_referencia", metodo_ && metodo_->metodo_pago_referencia != 0);
    layout->addSpacing(8);

    layout->addWidget(make_label(column, QStringLiteral("Estado de Disponibilidad:"),
                                 StyleRole::secondary_label, 12, true),
                      0, Qt::AlignLeft);
    combo_estado_ = new QComboBox(column);
    combo_estado_->setObjectName("combo_estado");
    combo_estado_->setAccessibleName(QStringLiteral("Estado de Disponibilidad"));
    // As with the currency, the text itself is stored; a new method starts as "Activo", the first
    // item.
    combo_estado_->addItems({QStringLiteral("Activo"), QStringLiteral("Inactivo")});
    Theme::apply_combo_style(combo_estado_);
    combo_estado_->setFixedWidth(FIELD_WIDTH);
    if (metodo_) combo_estado_->setCurrentText(qs(metodo_->estado));
    layout->addWidget(combo_estado_);
    layout->addStretch(1);

    QPushButton* guardar = make_icon_button(column, icons,
                                            {.text = QStringLiteral(" GUARDAR CAMBIOS"),
                                             .role = StyleRole::success_button,
                                             .object_name = "btn_guardar_metodo",
                                             .font_size = 14,
                                             .width = FIELD_WIDTH,
                                             .height = 45},
                                            QStringLiteral("save"));
    connect(guardar, &QPushButton::clicked, this, &PaymentMethodDialog::guardar);
    layout->addWidget(guardar);

    // A method not yet stored has no id to delete, so it gets no button.
    if (metodo_) {
        QPushButton* eliminar =
            Theme::make_button(column, {.text = QStringLiteral(" Eliminar Método"),
                                        .role = StyleRole::link_button,
                                        .object_name = "btn_eliminar_metodo",
                                        .font_size = 12,
                                        .bold = false,
                                        .width = FIELD_WIDTH});
        connect(eliminar, &QPushButton::clicked, this, &PaymentMethodDialog::eliminar);
        layout->addWidget(eliminar);
    }
}

void PaymentMethodDialog::guardar() {
    // Trimming comes before the check, so a name of blanks alone is refused without reaching the
    // database, and " Efectivo " is stored as "Efectivo".
    const std::string nombre = entry_nombre_->text().trimmed().toStdString();
    if (nombre.empty()) {
        Dialogs::instance().error(this, QStringLiteral("Error"),
                                  QStringLiteral("El nombre es requerido"));
        return;
    }
    const int referencia = chk_referencia_->isChecked() ? 1 : 0;
    const std::string estado = us(combo_estado_->currentText());
    const std::string moneda = us(combo_moneda_->currentText());
    const int efectivo = chk_efectivo_->isChecked() ? 1 : 0;
    // The presence of metodo_ decides between update and insert. referencia and efectivo are both
    // plain ints, so the compiler would not notice if they changed places: referencia follows the
    // name and efectivo goes last.
    const Result r = metodo_ ? db_.update_metodo_pago(metodo_->metodo_pago_id, nombre, referencia,
                                                      estado, moneda, efectivo)
                             : db_.add_metodo_pago(nombre, referencia, estado, moneda, efectivo);
    // Returning without accept() keeps the typed values on screen for another try. The message
    // passes through named_as_form with the name's column paired to its entry.
    if (!r.ok) {
        Dialogs::instance().error(
            this, QStringLiteral("Error"),
            named_as_form(qs(r.message), {{"metodo_pago_nombre", entry_nombre_}}));
        return;
    }
    Dialogs::instance().info(this, QStringLiteral("Éxito"), qs(r.message));
    // The signal goes first, so directly connected slots have run by the time the window closes.
    emit saved();
    accept();
}

void PaymentMethodDialog::eliminar() {
    // This method is public and can be called without the button, and the lines below read metodo_
    // unconditionally.
    if (!metodo_) return;
    // The question shows the stored name, not the text in the entry, which may hold a rename that
    // was never saved.
    const QString nombre = qs(metodo_->metodo_pago_nombre);
    if (!Dialogs::instance().ask_yes_no(
            this, QStringLiteral("⚠️ Seguridad"),
            QStringLiteral("¿Eliminar definitivamente '%1'?").arg(nombre))) {
        return;
    }
    const Result r = db_.delete_metodo_pago(metodo_->metodo_pago_id);
    // A refused deletion leaves the window open; a successful one closes it without a message box,
    // unlike guardar.
    if (!r.ok) {
        Dialogs::instance().error(this, QStringLiteral("Error"), qs(r.message));
        return;
    }
    emit deleted();
    accept();
}

}  // namespace pos
