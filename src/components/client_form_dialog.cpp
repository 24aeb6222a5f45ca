/*
 * Builds the modal form that creates or edits one client and writes it to the store. The
 * constructor lays out the fields with a new client's values and, when it was given an id,
 * overwrites them from that client's row. From then on the widgets hold the working data: guardar
 * reads them back, checks them, and chooses between adding and updating by whether the id is set.
 * A failed check or a refusal by the store leaves the window open with the input intact, while a
 * success closes it and emits saved.
 */
#include "components/client_form_dialog.h"

#include <exception>

#include <spdlog/logger.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/constants.h"
#include "core/base/money.h"
#include "core/database_manager.h"
#include "ui/dialogs.h"
#include "ui/field_names.h"
#include "ui/number_entry.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {
namespace {

constexpr int WIDTH = 480;
constexpr int HEIGHT = 650;
// Entries, the state combo and the save button share this width, and the document row is computed
// to fill it too, so both edges line up.
constexpr int FIELD_WIDTH = 380;
constexpr int TYPE_WIDTH = 100;
// The form has no field for the credit days; adding and updating both pass this value.
constexpr int DAYS_OF_CREDIT = 30;

constexpr const char* SELECT_ONE = "SELECT * FROM cliente WHERE cliente_id = ?";

// A column that the row does not have gives an empty text, so load_client can fill every field
// without checking each column first.
QString text_of(const RowRecord& record, const char* label) {
    const Value* v = record.find(label);
    return v == nullptr ? QString() : qs(v->to_string());
}

}  // namespace

// "J-1234-5" gives "J" and "1234-5", since later dashes stay in the number. guardar joins the two
// parts with "-" again, so such a text survives loading and saving. "12345678" has no dash and is
// therefore saved as "V-12345678".
ClientFormDialog::Document ClientFormDialog::split_document(const QString& stored) {
    const qsizetype dash = stored.indexOf(QLatin1Char('-'));
    if (dash < 0) return {QStringLiteral("V"), stored};
    return {stored.left(dash), stored.mid(dash + 1)};
}

ClientFormDialog::ClientFormDialog(QWidget* parent, DatabaseManager& db,
                                   std::optional<std::int64_t> cliente_id)
    : ModalDialog(
          parent, "client_form",
          cliente_id ? QStringLiteral("Editar Cliente") : QStringLiteral("Ficha de Cliente"), WIDTH,
          HEIGHT),
      db_(db),
      cliente_id_(cliente_id) {
    // The order matters: load_client writes into widgets that build_ui creates, and it relies on
    // the defaults set there for whatever the row cannot supply.
    build_ui();
    if (is_edit()) load_client();
}

void ClientFormDialog::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    layout->addWidget(
        make_label(this, QStringLiteral("DATOS DEL CLIENTE"), StyleRole::primary_label,
                   Theme::FONT_SIZE_XL, true, "lbl_datos_cliente"),
        0, Qt::AlignHCenter);

    // The fields go into this scrolling body, which takes all the spare height. The title above
    // and the save button below belong to the outer layout and so stay in view on a short window.
    auto* body = new NativeScrollableFrame(this, QLatin1String(Theme::BG_SECONDARY));
    body->setObjectName("client_form_body");
    layout->addWidget(body, 1);
    auto* fields = new QVBoxLayout(body->inner);
    fields->setContentsMargins(20, 5, 20, 5);
    fields->setSpacing(6);
    fields->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto add_caption = [&](const QString& label) {
        fields->addWidget(
            make_label(body->inner, label, StyleRole::text_label, Theme::FONT_SIZE_NORMAL, true));
    };
    // Adds a caption and its entry as one block and returns the entry for the member that guardar
    // reads later. The entry's parent is the scrolling body, so Qt deletes it with the window and
    // the members are plain non-owning pointers.
    auto add_entry = [&](const QString& label, const char* name) {
        add_caption(label);
        QLineEdit* entry = make_entry(body->inner, name, label, QString(), FIELD_WIDTH);
        fields->addWidget(entry);
        fields->addSpacing(8);
        return entry;
    };

    entry_nombre_ = add_entry(QStringLiteral("Nombre Completo:"), "entry_nombre");

    const QString doc_label = QStringLiteral("Identificación (Cédula/RIF):");
    add_caption(doc_label);
    auto* doc_row = new QHBoxLayout();
    doc_row->setContentsMargins(0, 0, 0, 0);
    doc_row->setSpacing(10);
    combo_tipo_ = new QComboBox(body->inner);
    combo_tipo_->setObjectName("combo_tipo_documento");
    combo_tipo_->setAccessibleName(QStringLiteral("Tipo de documento"));
    for (std::string_view prefix : DOCUMENTOS_USUARIOS) combo_tipo_->addItem(qs(prefix));
    Theme::apply_combo_style(combo_tipo_);
    combo_tipo_->setFixedWidth(TYPE_WIDTH);
    doc_row->addWidget(combo_tipo_);
    // The type combo, the gap and this entry together must equal FIELD_WIDTH: 380 - 100 - 10
    // leaves 270 pixels for the number.
    entry_documento_ = make_entry(body->inner, "entry_documento", doc_label, QString(),
                                  FIELD_WIDTH - TYPE_WIDTH - doc_row->spacing());
    entry_documento_->setPlaceholderText(QStringLiteral("Número, p. ej. 12345678"));
    doc_row->addWidget(entry_documento_);
    doc_row->addStretch(1);
    fields->addLayout(doc_row);
    fields->addSpacing(8);

    entry_telefono_ = add_entry(QStringLiteral("Teléfono:"), "entry_telefono");
    entry_limite_ = add_entry(QStringLiteral("Límite de Crédito ($):"), "entry_limite");
    entry_limite_->setPlaceholderText(QStringLiteral("0,00"));

    const QString estado_label = QStringLiteral("Estado del Cliente:");
    add_caption(estado_label);
    combo_estado_ = new QComboBox(body->inner);
    combo_estado_->setObjectName("combo_estado");
    combo_estado_->setAccessibleName(estado_label);
    combo_estado_->addItems(
        {qs(ClientRepository::ESTADO_ACTIVO), qs(ClientRepository::ESTADO_BLOQUEADO)});
    Theme::apply_combo_style(combo_estado_);
    combo_estado_->setFixedWidth(FIELD_WIDTH);
    fields->addWidget(combo_estado_);

    // A new client's values; an edit overwrites them from the stored row.
    // Number and limit start empty under their hints, so what is typed after
    // a click is all there is ("045678", not "0045678").
    set_document(QStringLiteral("V-"));
    combo_estado_->setCurrentText(qs(ClientRepository::ESTADO_ACTIVO));

    // The form's save button has a green of its own, lighter than SUCCESS.
    btn_guardar_ = Theme::make_button(this, {.text = QStringLiteral("GUARDAR CAMBIOS"),
                                             .role = StyleRole::light_success_button,
                                             .object_name = "btn_guardar",
                                             .font_size = 15,
                                             .width = FIELD_WIDTH,
                                             .height = 50});
    connect(btn_guardar_, &QPushButton::clicked, this, &ClientFormDialog::guardar);
    layout->addWidget(btn_guardar_, 0, Qt::AlignHCenter);
}

// The counterpart of the joining in guardar: "V-12345678" selects "V" in the combo and puts
// "12345678" in the entry. "V-" selects the type and leaves the number empty, which is how
// build_ui sets up a new client.
void ClientFormDialog::set_document(const QString& stored) {
    const Document doc = split_document(stored);
    // findText matches the whole text and its case by default, so a stored "v" is not taken for
    // "V" but gets an item of its own below.
    int index = combo_tipo_->findText(doc.type);
    if (index < 0) {
        // A prefix outside the usual list stays as stored.
        combo_tipo_->addItem(doc.type);
        index = combo_tipo_->count() - 1;
    }
    combo_tipo_->setCurrentIndex(index);
    entry_documento_->setText(doc.number);
}

// Call it only with an id set, as the constructor does: the query and the log message both
// dereference cliente_id_.
void ClientFormDialog::load_client() {
    const auto records =
        db_.get_raw_data(SELECT_ONE, {Value(static_cast<long long>(*cliente_id_))});
    if (records.empty()) {
        db_.logger()->error("No se pudo leer el cliente {} para editarlo", *cliente_id_);
        return;
    }
    const RowRecord& record = records.front();
    // The id read from the row replaces the one passed in. If it is absent, null or not
    // convertible to a number, the passed id stays, so the update still has a target.
    if (const Value* id = record.find("cliente_id"); id != nullptr && !id->is_null()) {
        try {
            cliente_id_ = id->to_int();
        } catch (const std::exception&) {
        }
    }
    entry_nombre_->setText(text_of(record, "cliente_nombre"));
    set_document(text_of(record, "cliente_numero_documento"));
    entry_telefono_->setText(text_of(record, "cliente_telefono"));
    entry_limite_->setText(text_of(record, "cliente_limite_credito"));
    // A state that is not among the combo's items leaves the selection at the active state that
    // build_ui chose.
    const int estado = combo_estado_->findText(text_of(record, "cliente_estado"));
    if (estado >= 0) combo_estado_->setCurrentIndex(estado);
}

void ClientFormDialog::guardar() {
    Dialogs& dialogs = Dialogs::instance();
    const QString nombre = entry_nombre_->text().trimmed();
    // The type comes from the combo and the number is trimmed, so "V" with " 12345678 " is stored
    // as "V-12345678".
    const QString documento =
        combo_tipo_->currentText() + QLatin1Char('-') + entry_documento_->text().trimmed();
    const QString telefono = entry_telefono_->text().trimmed();
    // An empty limit is the 0 its hint shows.
    const auto limite = entry_limite_->text().trimmed().isEmpty() ? std::optional<Money>(Money{})
                                                                  : read_money_entry(entry_limite_);
    // Without a readable amount the save ends here, before the store is called, and the form stays
    // open for correction.
    if (!limite) return;
    // The number is checked as typed: blanks alone count as filled in.
    if (nombre.isEmpty() || entry_documento_->text().isEmpty()) {
        dialogs.error(this, QStringLiteral("Error"),
                      QStringLiteral("Nombre y documento son obligatorios"));
        return;
    }

    // Both report every store failure in their result.
    const Result result =
        is_edit() ? db_.update_client(*cliente_id_, nombre.toStdString(), documento.toStdString(),
                                      telefono.toStdString(), Value(*limite), DAYS_OF_CREDIT,
                                      combo_estado_->currentText().toStdString())
                  : db_.add_client(nombre.toStdString(), documento.toStdString(),
                                   telefono.toStdString(), Value(*limite), DAYS_OF_CREDIT);
    // The pairs link each column name of the client table to the entry that edits it, so
    // named_as_form can relate the store's message to the form. A new field whose column may turn
    // up in such messages needs its pair here.
    if (!result.ok) {
        dialogs.error(
            this, QStringLiteral("Error"),
            named_as_form(qs(result.message), {{"cliente_nombre", entry_nombre_},
                                               {"cliente_numero_documento", entry_documento_},
                                               {"cliente_telefono", entry_telefono_},
                                               {"cliente_limite_credito", entry_limite_}}));
        return;
    }
    dialogs.info(this, QStringLiteral("Éxito"), QStringLiteral("Operación completada"));
    // The deletion that closing asks for waits for the event loop: the
    // signal still leaves from a living window.
    close();
    emit saved();
}

}  // namespace pos
