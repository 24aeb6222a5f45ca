/*
 * Builds a window for entering one client and writes it to the database on request. The
 * constructor first creates the controls with a new client's values and only then, for an edit,
 * overwrites them from the stored row. The document is stored as one text but edited in two
 * controls: split_document takes it apart on loading and guardar joins it again. Whether
 * cliente_id_ holds a value decides the title, the loading and which store call is made. After a
 * successful save the window closes and then the caller's callback runs.
 */
#include "components/client_form.h"

#include <exception>
#include <utility>

#include <spdlog/logger.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/form_fields.h"
#include "core/base/constants.h"
#include "core/base/money.h"
#include "core/database_manager.h"
#include "ui/dialogs.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {
namespace {

constexpr int WIDTH = 480;
constexpr int HEIGHT = 650;
constexpr int FIELD_WIDTH = 380;
constexpr int TYPE_WIDTH = 100;
// Sent with every save, new or edited, since the form has no field for it.
constexpr int DAYS_OF_CREDIT = 30;

constexpr const char* SELECT_ONE = "SELECT * FROM cliente WHERE cliente_id = ?";

QLabel* field_label(const QString& text, QWidget* parent) {
    return Theme::make_label(parent, text, StyleRole::text_label, Theme::FONT_SIZE_NORMAL, true);
}

// A column missing from the record gives empty text, so callers need no null check before filling
// a control.
QString text_of(const RowRecord& record, const char* label) {
    const Value* v = record.find(label);
    return v == nullptr ? QString() : QString::fromStdString(v->to_string());
}

}  // namespace

// Only the first dash separates, so the number may contain more of them: "J-12345678-9" gives "J"
// and "12345678-9", and guardar joins them back into the same text. A stored "12345678" gives "V"
// and "12345678", which a later save writes as "V-12345678". Empty text gives "V" and an empty
// number, which guardar refuses until one is typed.
ClientForm::Document ClientForm::split_document(const QString& stored) {
    const qsizetype dash = stored.indexOf(QLatin1Char('-'));
    if (dash < 0) return {QStringLiteral("V"), stored};
    return {stored.left(dash), stored.mid(dash + 1)};
}

ClientForm::ClientForm(QWidget* parent, DatabaseManager& db, std::optional<std::int64_t> cliente_id,
                       std::function<void()> on_saved)
    : QWidget(parent), db_(db), cliente_id_(cliente_id), on_saved_(std::move(on_saved)) {
    setup_modal_window(
        this, "client_form",
        is_edit() ? QStringLiteral("Editar Cliente") : QStringLiteral("Ficha de Cliente"), WIDTH,
        HEIGHT);
    // The controls must exist before load_client writes into them.
    build_ui();
    if (is_edit()) load_client();
}

void ClientForm::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* heading = new QLabel(QStringLiteral("DATOS DEL CLIENTE"), this);
    heading->setObjectName("lbl_datos_cliente");
    heading->setFont(Theme::font(Theme::FONT_SIZE_XL, true));
    Theme::set_role(heading, StyleRole::primary_label);
    layout->addWidget(heading, 0, Qt::AlignHCenter);

    auto* body = new NativeScrollableFrame(this, QLatin1String(Theme::BG_SECONDARY));
    body->setObjectName("client_form_body");
    layout->addWidget(body, 1);
    auto* fields = new QVBoxLayout(body->inner);
    fields->setContentsMargins(20, 5, 20, 5);
    fields->setSpacing(6);
    fields->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    // Adds a label with an input below it and returns the input for its member. The label text is
    // also the accessible name, so a screen reader announces the field the same way.
    auto add_entry = [&](const QString& label, const char* name) {
        fields->addWidget(field_label(label, body->inner));
        auto* entry = new QLineEdit(body->inner);
        entry->setObjectName(name);
        entry->setAccessibleName(label);
        Theme::apply_input_style(entry);
        entry->setFixedWidth(FIELD_WIDTH);
        fields->addWidget(entry);
        fields->addSpacing(8);
        return entry;
    };

    entry_nombre_ = add_entry(QStringLiteral("Nombre Completo:"), "entry_nombre");

    const QString doc_label = QStringLiteral("Identificación (Cédula/RIF):");
    fields->addWidget(field_label(doc_label, body->inner));
    auto* doc_row = new QHBoxLayout();
    doc_row->setContentsMargins(0, 0, 0, 0);
    doc_row->setSpacing(10);
    combo_tipo_ = new QComboBox(body->inner);
    combo_tipo_->setObjectName("combo_tipo_documento");
    combo_tipo_->setAccessibleName(QStringLiteral("Tipo de documento"));
    // The prefixes are string views, which need not end in a null, so the length is passed along.
    for (std::string_view prefix : DOCUMENTOS_USUARIOS)
        combo_tipo_->addItem(QString::fromUtf8(prefix.data(), static_cast<int>(prefix.size())));
    Theme::apply_combo_style(combo_tipo_);
    combo_tipo_->setFixedWidth(TYPE_WIDTH);
    doc_row->addWidget(combo_tipo_);
    entry_documento_ = new QLineEdit(body->inner);
    entry_documento_->setObjectName("entry_documento");
    entry_documento_->setAccessibleName(doc_label);
    Theme::apply_input_style(entry_documento_);
    // The two controls and the gap together match the width of the other inputs: 380 - 100 - 10
    // leaves 270.
    entry_documento_->setFixedWidth(FIELD_WIDTH - TYPE_WIDTH - doc_row->spacing());
    doc_row->addWidget(entry_documento_);
    doc_row->addStretch(1);
    fields->addLayout(doc_row);
    fields->addSpacing(8);

    entry_telefono_ = add_entry(QStringLiteral("Teléfono:"), "entry_telefono");
    entry_limite_ = add_entry(QStringLiteral("Límite de Crédito ($):"), "entry_limite");

    const QString estado_label = QStringLiteral("Estado del Cliente:");
    fields->addWidget(field_label(estado_label, body->inner));
    combo_estado_ = new QComboBox(body->inner);
    combo_estado_->setObjectName("combo_estado");
    combo_estado_->setAccessibleName(estado_label);
    combo_estado_->addItems({QString::fromUtf8(ClientRepository::ESTADO_ACTIVO),
                             QString::fromUtf8(ClientRepository::ESTADO_BLOQUEADO)});
    Theme::apply_combo_style(combo_estado_);
    combo_estado_->setFixedWidth(FIELD_WIDTH);
    fields->addWidget(combo_estado_);

    // A new client's values; an edit overwrites them from the stored row.
    set_document(QStringLiteral("V-0"));
    entry_limite_->setText(QStringLiteral("0"));
    combo_estado_->setCurrentText(QString::fromUtf8(ClientRepository::ESTADO_ACTIVO));

    // The form's save button has a green of its own, lighter than SUCCESS.
    btn_guardar_ = Theme::make_button(this, {.text = QStringLiteral("GUARDAR CAMBIOS"),
                                             .role = StyleRole::light_success_button,
                                             .object_name = "btn_guardar",
                                             .font_size = 15,
                                             .width = FIELD_WIDTH,
                                             .height = 50});
    connect(btn_guardar_, &QPushButton::clicked, this, &ClientForm::guardar);
    // Added to the outer layout, not the scrolling body, so it stays in view however far the
    // fields are scrolled.
    layout->addWidget(btn_guardar_, 0, Qt::AlignHCenter);
}

void ClientForm::set_document(const QString& stored) {
    const Document doc = split_document(stored);
    // The match is exact and case-sensitive, so a stored "v" is not turned into "V"; a type
    // changed here would change the document on the next save.
    int index = combo_tipo_->findText(doc.type);
    if (index < 0) {
        // A prefix outside the usual list stays as stored.
        combo_tipo_->addItem(doc.type);
        index = combo_tipo_->count() - 1;
    }
    combo_tipo_->setCurrentIndex(index);
    entry_documento_->setText(doc.number);
}

// Called from the constructor for edits only, so cliente_id_ holds a value when it is
// dereferenced.
void ClientForm::load_client() {
    const auto records =
        db_.get_raw_data(SELECT_ONE, {Value(static_cast<long long>(*cliente_id_))});
    if (records.empty()) {
        db_.logger()->error("No se pudo leer el cliente {} para editarlo", *cliente_id_);
        return;
    }
    const RowRecord& record = records.front();
    // The id as the row holds it replaces the caller's. If the column is missing, null or cannot
    // be converted, the caller's id stays and the rest of the row is still shown.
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
    // A stored state that matches neither entry leaves the preset selection in place.
    const int estado = combo_estado_->findText(text_of(record, "cliente_estado"));
    if (estado >= 0) combo_estado_->setCurrentIndex(estado);
}

// Stops at the first problem and leaves the window open with the input intact, so the user can
// correct it and press again. The credit limit is tested first, so with both a bad limit and an
// empty name only the limit is reported.
void ClientForm::guardar() {
    Dialogs& dialogs = Dialogs::instance();
    const QString nombre = entry_nombre_->text().trimmed();
    // The combo supplies the part before the dash, so "V" and " 123 " are stored as "V-123".
    const QString documento =
        combo_tipo_->currentText() + QLatin1Char('-') + entry_documento_->text().trimmed();
    const QString telefono = entry_telefono_->text().trimmed();
    const auto limite = Money::parse(entry_limite_->text().toStdString());
    if (!limite) {
        dialogs.error(this, QStringLiteral("Error"),
                      QStringLiteral("El límite debe ser un número válido"));
        return;
    }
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
    if (!result.ok) {
        dialogs.error(this, QStringLiteral("Error"), QString::fromStdString(result.message));
        return;
    }
    // Shown before closing because the form is the box's parent.
    dialogs.info(this, QStringLiteral("Éxito"), QStringLiteral("Operación completada"));
    // Taken before closing: the form deletes itself afterwards.
    auto on_saved = on_saved_;
    close();
    if (on_saved) on_saved();
}

}  // namespace pos
