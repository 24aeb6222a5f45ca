/*
 * Builds a form from a table of configuration keys and writes it back in one go. build_ui makes
 * one entry for each row of FIELDS and records it in fields_, which guardar_perfil later walks to
 * collect the texts. The password entry is also kept apart in password_entry_, because it is
 * checked, read and cleared differently from the rest. The refusals that write_config returns
 * decide between the error and the success message.
 */
#include "modules/config/company_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/auth.h"
#include "core/base/config_keys.h"
#include "core/database_manager.h"
#include "modules/config/config_widgets.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/ui_components.h"

namespace pos {

namespace {

// One row of the form. The key serves both to read and write the configuration and to form the
// entry's object name: "empresa_rif" would give "entry_empresa_rif".
struct FieldDef {
    const char* key;
    const char* label;
    const char* icon;
};

// The order here is the order on the screen and also the order of the writes. A row added here
// gets its entry, its initial text and its saving without other changes.
constexpr FieldDef FIELDS[] = {
    {config_key::EMPRESA_NOMBRE, "Nombre Comercial del Negocio", "store"},
    {config_key::EMPRESA_RIF, "R.I.F. o Identificación Fiscal", "fingerprint"},
    {config_key::EMPRESA_EMAIL, "Correo Electrónico", "mail"},
    {config_key::EMPRESA_DIRECCION, "Dirección Fiscal Completa", "map-pin"},
    {config_key::EMPRESA_TELEFONO, "Teléfono de Atención al Cliente", "phone"},
    {config_key::ADMIN_PASSWORD, "Nueva Contraseña de Administrador", "lock"},
};

constexpr const char* PASSWORD_KEY = config_key::ADMIN_PASSWORD;

}  // namespace

CompanyTab::CompanyTab(QWidget* parent, DatabaseManager& db, IconRenderer& icons,
                       const RowRecord& config)
    : QWidget(parent), db_(db) {
    setObjectName("tab_datos_empresa");
    build_ui(icons, config);
}

void CompanyTab::build_ui(IconRenderer& icons, const RowRecord& config) {
    QVBoxLayout* column = make_scroll_page(this, "scroll_empresa");
    QWidget* inner = column->parentWidget();
    column->addWidget(make_label(inner, QStringLiteral("Datos de Identidad Corporativa"),
                                 StyleRole::muted_label, 16, true, "lbl_identidad"));
    column->addSpacing(6);

    for (const FieldDef& def : FIELDS) {
        const QString label = qs(def.label);
        auto* caption = new QHBoxLayout();
        caption->setSpacing(8);
        caption->addWidget(make_icon_label(inner, icons, QLatin1String(def.icon), 14,
                                           theme_color(Theme::TEXT_MUTED)));
        caption->addWidget(make_label(inner, label, StyleRole::secondary_label, 12, true));
        caption->addStretch(1);
        column->addLayout(caption);

        // The string_view makes this compare characters; two plain const char* would compare
        // addresses.
        const bool password = def.key == std::string_view(PASSWORD_KEY);
        const std::string object_name = std::string("entry_") + def.key;
        // The password entry starts blank and does not show the stored value; the others start
        // with what the configuration holds, or blank when the key is absent.
        QLineEdit* entry = make_entry(inner, object_name.c_str(), label,
                                      password ? QString() : config_text(config, def.key), 550);
        if (password) entry->setEchoMode(QLineEdit::Password);
        column->addWidget(entry, 0, Qt::AlignLeft);
        column->addSpacing(6);
        if (password) password_entry_ = entry;
        // The table's key is copied into a std::string and the label kept beside the entry, so a
        // refused write can be reported under the name the user sees.
        fields_.push_back({def.key, entry, label});
    }

    // Below the fields, outside their scrolling: in sight however short the
    // screen.
    QPushButton* guardar =
        make_icon_button(this, icons,
                         {.text = QStringLiteral(" ACTUALIZAR PERFIL EMPRESARIAL"),
                          .role = StyleRole::success_button,
                          .object_name = "btn_actualizar_perfil",
                          .font_size = 14,
                          .height = 45},
                         QStringLiteral("save"));
    guardar->setFixedWidth(550);
    connect(guardar, &QPushButton::clicked, this, &CompanyTab::guardar_perfil);
    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(20, 10, 20, 10);
    footer->addWidget(guardar);
    footer->addStretch(1);
    // layout() is the outer column that make_scroll_page installed on this tab, so that call must
    // come first. The footer lands under the scroll area there, not inside it.
    qobject_cast<QVBoxLayout*>(layout())->addLayout(footer);
}

// Checks the password before anything is written, then gathers all the entries and writes them
// together. Each outcome ends in its own dialog.
void CompanyTab::guardar_perfil() {
    // The same rule as the wizard's and the first start's: a new password
    // that is too short writes nothing, so no field is half saved.
    const QString password = password_entry_->text();
    // A blank password passes, as it means that no new one was typed; the length rule applies from
    // the first character on.
    if (!password.isEmpty() && !admin_password_long_enough(us(password))) {
        Dialogs::instance().warning(this, QStringLiteral("Atención"),
                                    QStringLiteral("El campo \"Nueva Contraseña de "
                                                   "Administrador\": ") +
                                        qs(ADMIN_PASSWORD_RULE));
        password_entry_->setFocus(Qt::OtherFocusReason);
        return;
    }
    std::vector<ConfigWrite> writes;
    for (const Field& f : fields_) {
        // The password is taken exactly as typed; the other texts without the
        // blanks around them (the e-mail becomes the administrator's login).
        const QString text =
            f.entry == password_entry_ ? f.entry->text() : f.entry->text().trimmed();
        writes.push_back({f.key, Value(text.toStdString()), f.label});
    }
    // write_config goes on after a refusal, so with one field refused the others may already be
    // stored. The early return below leaves the typed password in its entry for another try.
    const QStringList failed = write_config(db_, writes);
    if (!failed.isEmpty()) {
        Dialogs::instance().error(this, QStringLiteral("Error"),
                                  QStringLiteral("No se pudieron guardar estos datos:\n") +
                                      failed.join(QLatin1Char('\n')));
        return;
    }
    // Saved once: a later save leaves the password alone unless typed again.
    password_entry_->clear();
    Dialogs::instance().info(this, QStringLiteral("Éxito"),
                             QStringLiteral("Perfil de empresa actualizado correctamente"));
}

}  // namespace pos
