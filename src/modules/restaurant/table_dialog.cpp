/*
 * Builds the window for one table and carries out its saving and deletion. Whether editing_ holds
 * a row decides the mode: it fills the fields, adds the delete button and makes guardar update
 * instead of add. Both actions follow the same path: check the input, call the store, show its
 * answer, then emit a signal and close. A refusal at any step returns early and leaves the window
 * open with its entries untouched. The window does not refresh any list itself; that is left to
 * whoever listens to the signals.
 */
#include "modules/restaurant/table_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/database_manager.h"
#include "ui/dialogs.h"
#include "ui/field_names.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

namespace {

// Shared by the entries, the drop-down and the buttons, so that they line up in one centred
// column.
constexpr int FIELD_WIDTH = 280;

// Turns a blank entry into "no name", so the store gets an absent value and not an empty text: "
// " gives nullopt, " Ana " gives "Ana".
std::optional<std::string> optional_name(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t.toStdString();
}

}  // namespace

// The title is chosen from the parameter `editing` while the base class is built, before the row
// is moved into editing_. From then on only editing_ may be read, as build_ui does. The focus can
// be set only after build_ui has created the entry.
TableDialog::TableDialog(QWidget* parent, DatabaseManager& db, std::optional<MesaRow> editing)
    : ModalDialog(parent, "table_dialog",
                  editing ? QStringLiteral("Editar Mesa") : QStringLiteral("Nueva Mesa"), 400, 600),
      db_(db),
      editing_(std::move(editing)) {
    build_ui();
    entry_numero_->setFocus();
}

// Appends to the window's layout, so build_ui must have installed its QVBoxLayout first; the cast
// relies on that type. Fields appear in the order of the calls.
QLineEdit* TableDialog::add_entry(const char* name, const QString& label, const QString& hint) {
    QLabel* caption = make_label(this, label, StyleRole::text_label, 12, true);
    QLineEdit* entry = make_entry(this, name, label, QString(), FIELD_WIDTH);
    entry->setPlaceholderText(hint);
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(caption, 0, Qt::AlignHCenter);
    layout->addWidget(entry, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    return entry;
}

void TableDialog::build_ui() {
    Theme::set_role(this, StyleRole::card);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 30);
    layout->setSpacing(4);
    layout->addWidget(
        make_label(this, windowTitle(), StyleRole::primary_label, 20, true, "lbl_titulo_dialogo"),
        0, Qt::AlignHCenter);
    layout->addSpacing(16);

    entry_numero_ = add_entry("entry_numero", QStringLiteral("Número de Mesa"), QString());
    entry_ubicacion_ = add_entry("entry_ubicacion", QStringLiteral("Ubicación"), QString());
    entry_reserva_ = add_entry("entry_reserva", QStringLiteral("Nombre Reserva (Opcional)"),
                               QStringLiteral("Ej: Juan Pérez"));

    layout->addWidget(make_label(this, QStringLiteral("Estado"), StyleRole::text_label, 12, true),
                      0, Qt::AlignHCenter);
    combo_estado_ = new QComboBox(this);
    combo_estado_->setObjectName("combo_estado");
    combo_estado_->setAccessibleName(QStringLiteral("Estado"));
    combo_estado_->setEditable(true);  // any state may be set by hand
    combo_estado_->addItems(
        {QStringLiteral("disponible"), QStringLiteral("ocupada"), QStringLiteral("reservada")});
    Theme::apply_combo_style(combo_estado_);
    combo_estado_->setFixedWidth(FIELD_WIDTH);
    layout->addWidget(combo_estado_, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // Runs after all the fields exist. A missing reservation name is shown as an empty entry,
    // which optional_name turns back into "no name" on saving.
    if (editing_) {
        entry_numero_->setText(QString::fromStdString(editing_->mesa_numero));
        entry_ubicacion_->setText(QString::fromStdString(editing_->mesa_ubicacion));
        entry_reserva_->setText(
            QString::fromStdString(editing_->mesa_reserva_nombre.value_or(std::string())));
        // Since the drop-down is editable, a state outside its three entries is shown as it is and
        // is not lost when the table is saved again.
        combo_estado_->setCurrentText(QString::fromStdString(editing_->mesa_estado));
    }

    auto* guardar = Theme::make_button(this, {.text = QStringLiteral("GUARDAR CAMBIOS"),
                                              .role = StyleRole::success_button,
                                              .object_name = "btn_guardar_mesa",
                                              .width = FIELD_WIDTH,
                                              .height = 45});
    connect(guardar, &QPushButton::clicked, this, &TableDialog::guardar);
    layout->addWidget(guardar, 0, Qt::AlignHCenter);
    // A new table has no stored row to delete, so it gets no delete button.
    if (editing_) {
        auto* eliminar = Theme::make_button(this, {.text = QStringLiteral("ELIMINAR MESA"),
                                                   .role = StyleRole::danger_outline_button,
                                                   .object_name = "btn_eliminar_mesa",
                                                   .width = FIELD_WIDTH,
                                                   .height = 45});
        connect(eliminar, &QPushButton::clicked, this, &TableDialog::eliminar);
        layout->addSpacing(8);
        layout->addWidget(eliminar, 0, Qt::AlignHCenter);
    }
}

// Texts are trimmed before the check, so a number or location made only of blanks is refused
// without calling the store.
void TableDialog::guardar() {
    const std::string numero = entry_numero_->text().trimmed().toStdString();
    const std::string ubicacion = entry_ubicacion_->text().trimmed().toStdString();
    const auto reserva = optional_name(entry_reserva_->text());
    Dialogs& dialogs = Dialogs::instance();
    if (numero.empty() || ubicacion.empty()) {
        dialogs.error(this, QStringLiteral("Error"), QStringLiteral("Campos obligatorios"));
        return;
    }
    // A new table always starts "disponible", whatever the drop-down shows.
    const Result r =
        editing_ ? db_.update_mesa(editing_->mesa_id, numero, ubicacion,
                                   combo_estado_->currentText().trimmed().toStdString(), reserva)
                 : db_.add_mesa(numero, ubicacion, reserva);
    // The store's message is passed on with its column names paired to the entries, and the window
    // stays open so that the user can correct them and save again.
    if (!r.ok) {
        dialogs.error(this, QStringLiteral("Error"),
                      named_as_form(qs(r.message), {{"mesa_numero", entry_numero_},
                                                    {"mesa_ubicacion", entry_ubicacion_},
                                                    {"mesa_reserva_nombre", entry_reserva_}}));
        return;
    }
    dialogs.info(this, QStringLiteral("Éxito"), QString::fromStdString(r.message));
    // Emitted before close(), so directly connected listeners run while the window is still open.
    emit saved();
    close();
}

// Can be called without the button, hence the check for a row: without one there is no id to
// delete.
void TableDialog::eliminar() {
    if (!editing_) return;
    Dialogs& dialogs = Dialogs::instance();
    // Looks at the state the row had when the window was opened, not at the drop-down. Choosing
    // "disponible" there without saving does not lift the refusal.
    if (editing_->mesa_estado == "ocupada") {
        dialogs.warning(this, QStringLiteral("Atención"),
                        QStringLiteral("No se puede eliminar una mesa con pedido activo."));
        return;
    }
    const bool yes = dialogs.ask_yes_no(
        this, QStringLiteral("Confirmar Eliminación Total"),
        QStringLiteral(
            "¿Está seguro de eliminar esta mesa?\n\n⚠️ ¡ADVERTENCIA!\nAl borrar esta "
            "mesa, se PERDERÁN TODOS LOS REGISTROS, pedidos e historial asociados a "
            "ella de forma permanente.\n\n¿Desea continuar?"));
    // The store is called only after a yes, since the deletion takes the table's orders and
    // history with it.
    if (!yes) return;
    const Result r = db_.delete_mesa(editing_->mesa_id);
    if (!r.ok) {
        dialogs.error(this, QStringLiteral("Error"), QString::fromStdString(r.message));
        return;
    }
    dialogs.info(this, QStringLiteral("Éxito"), QString::fromStdString(r.message));
    emit deleted();
    close();
}

}  // namespace pos
