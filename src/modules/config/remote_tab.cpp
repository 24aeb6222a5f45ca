/*
 * Builds the form for another MySQL/MariaDB server from a configuration row and runs the test,
 * save, copy and export actions. The first three slots start with connection_settings(), which
 * reads the fields and stops the action on a bad port; the export uses db_ alone. Testing and
 * saving also put the raw fields in the configuration store with write_config, while saving and
 * copying hand the parsed settings to the shell's save_mysql_config. Slow work goes through
 * run_with_busy_button as two lambdas: the work takes only copied values and the database pointer,
 * and the answer shows the dialogs.
 */
#include "modules/config/remote_tab.h"

#include <exception>
#include <filesystem>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <spdlog/logger.h>

#include "core/base/config_keys.h"
#include "core/base/paths.h"
#include "core/database_manager.h"
#include "modules/config/busy_button.h"
#include "modules/config/config_widgets.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/toggle_switch.h"

namespace pos {

namespace {

// The key does three jobs: it finds the stored value, ends the field's object name after "entry_"
// and identifies the field in field_text(). The fallback is shown when nothing is stored under the
// key.
struct FieldDef {
    const char* key;
    const char* label;
    const char* fallback;
};

// connection_settings() asks for each of these keys by name, and field_text() gives an empty
// string for a key that is not listed. Dropping the port row would therefore raise no warning: the
// port would quietly become 3306.
constexpr FieldDef FIELDS[] = {
    {config_key::DB_HOST, "Servidor / IP", "127.0.0.1"},
    {config_key::DB_PORT, "Puerto", "3306"},
    {config_key::DB_USER, "Usuario", "root"},
    {config_key::DB_PASS, "Contraseña", ""},
    {config_key::DB_NAME, "Nombre de Base de Datos", "pos_hybrid"},
};

constexpr const char* PASSWORD_KEY = config_key::DB_PASS;
// Stands in for an empty port field. The fallback text of the port row repeats the number, so
// change both together.
constexpr int DEFAULT_PORT = 3306;

const QString PROBAR = QStringLiteral("PROBAR CONEXIÓN");
const QString MIGRAR = QStringLiteral("MIGRAR A REMOTO");
const QString EXTRAER = QStringLiteral("EXTRAER DATOS (CSV)");

// The exports, in this order: file name piece and table.
struct Export {
    const char* name;
    const char* table;
};
constexpr Export EXPORTS[] = {
    {"productos", "producto"}, {"ventas", "venta"},         {"clientes", "cliente"},
    {"usuarios", "usuario"},   {"categorias", "categoria"},
};

// A whole number from 1 to 65535; an empty field is the default port.
std::optional<int> parse_port(const QString& text) {
    if (text.isEmpty()) return DEFAULT_PORT;
    // toInt() alone would accept a sign, so "+80" has to be turned away here.
    for (QChar c : text) {
        if (!c.isDigit()) return std::nullopt;
    }
    bool ok = false;
    const int port = text.toInt(&ok);
    // ok is false when the digits overflow an int, as "99999999999" does; "0" and "70000" convert
    // but fail the range.
    if (!ok || port < 1 || port > 65535) return std::nullopt;
    return port;
}

// Runs as the work of a busy button, so it touches no widget. A table that fails is left out and
// the loop goes on, which makes an empty result mean that no table was exported.
QStringList export_tables(DatabaseManager* db, const std::filesystem::path& folder) {
    QStringList exported;
    for (const Export& e : EXPORTS) {
        // The first entry writes export_productos.csv from the table producto.
        const std::filesystem::path file = folder / (std::string("export_") + e.name + ".csv");
        // The table name is joined into the SQL as it is, so it must stay a constant from EXPORTS
        // and not come from input.
        if (db->export_query_to_csv(std::string("SELECT * FROM ") + e.table, file).ok)
            exported << QLatin1String(e.name);
    }
    return exported;
}

}  // namespace

// db and shell are kept as references and must outlive the tab; icons and config are used only
// while the widgets are built.
RemoteTab::RemoteTab(QWidget* parent, DatabaseManager& db, IconRenderer& icons, ConfigShell& shell,
                     const RowRecord& config)
    : QWidget(parent), db_(db), shell_(shell) {
    setObjectName("tab_conexion_hibrida");
    build_ui(icons, config);
}

void RemoteTab::build_ui(IconRenderer& icons, const RowRecord& config) {
    QVBoxLayout* column = make_scroll_page(this, "scroll_conexion_hibrida");
    QWidget* inner = column->parentWidget();
    column->setSpacing(12);
    column->addWidget(
        make_label(inner, QStringLiteral("Configuración de Base de Datos Híbrida (MariaDB/MySQL)"),
                   StyleRole::primary_label, 18, true, "lbl_titulo_hibrida"));
    QLabel* intro = make_label(inner,
                               QStringLiteral("Conecte su sistema a un servidor remoto para "
                                              "sincronización y respaldo en la nube."),
                               StyleRole::secondary_label, 13, false);
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addSpacing(6);
    // The three blocks are created with the tab as parent; addWidget() moves each one under the
    // scroll page's inner widget.
    column->addWidget(build_form(config));
    column->addWidget(build_sync_row(config));
    column->addWidget(build_buttons(icons));
}

QWidget* RemoteTab::build_form(const RowRecord& config) {
    QFrame* card = make_card(this, StyleRole::form_card, "card_formulario_remoto");
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(20, 18, 20, 18);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(12);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int index = 0;
    for (const FieldDef& def : FIELDS) {
        const QString label = qs(def.label);
        const QString stored = config_text(config, def.key);
        // The string_view makes this a comparison of text; two plain char pointers would compare
        // addresses.
        const bool masked = def.key == std::string_view(PASSWORD_KEY);
        auto* cell = new QVBoxLayout();
        cell->setSpacing(5);
        cell->addWidget(make_label(card, label, StyleRole::secondary_label, 12, true));
        const std::string name = std::string("entry_") + def.key;
        // An empty stored value counts as missing, so a user name saved blank comes back as "root"
        // the next time the form is built.
        QLineEdit* entry = make_entry(card, name.c_str(), label,
                                      stored.isEmpty() ? QLatin1String(def.fallback) : stored);
        if (masked) entry->setEchoMode(QLineEdit::Password);
        cell->addWidget(entry);
        // Two cells to a row, filled from left to right: index 3, the password, goes to row 1,
        // column 1, and index 4 to row 2, column 0.
        grid->addLayout(cell, index / 2, index % 2);
        // The card owns the entry and this is a plain pointer to it. The label goes along so that
        // field_writes() can pass it with the value.
        fields_.push_back({def.key, entry, label});
        ++index;
    }
    return card;
}

QWidget* RemoteTab::build_sync_row(const RowRecord& config) {
    auto* row = new QWidget(this);
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(4, 4, 4, 4);
    const QString label = QStringLiteral("Habilitar sincronización automática");
    rl->addWidget(make_label(row, label, StyleRole::text_label, 14, true));
    rl->addStretch(1);
    switch_sync_ = new ToggleSwitch(QString(), row);
    switch_sync_->setObjectName("switch_db_sync");
    switch_sync_->setAccessibleName(label);
    // Only the text "1" turns the switch on, which matches the 1 or 0 that guardar_configuracion()
    // writes; a missing value leaves it off.
    switch_sync_->setChecked(config_text(config, config_key::DB_SYNC_ENABLED) ==
                             QLatin1String("1"));
    rl->addWidget(switch_sync_);
    return row;
}

QWidget* RemoteTab::build_buttons(IconRenderer& icons) {
    auto* row = new QWidget(this);
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 6, 0, 0);
    rl->setSpacing(10);
    // member says where the new button's pointer is stored, because the slots with slow work hand
    // their own button to run_with_busy_button.
    struct ButtonDef {
        QString text;
        StyleRole role;
        const char* name;
        const char* icon;
        void (RemoteTab::*action)();
        QPushButton** member;
    };
    // Saving runs straight through and needs no busy button, so its pointer ends in this local,
    // which lets the loop write through member without a null check.
    QPushButton* guardar = nullptr;
    const ButtonDef defs[] = {
        {PROBAR, StyleRole::info_button, "btn_probar_conexion", "refresh-cw",
         &RemoteTab::probar_conexion, &btn_probar_},
        {QStringLiteral("GUARDAR CONFIGURACIÓN"), StyleRole::success_button,
         "btn_guardar_configuracion", "save", &RemoteTab::guardar_configuracion, &guardar},
        {MIGRAR, StyleRole::danger_button, "btn_migrar", "database", &RemoteTab::migrar_a_remoto,
         &btn_migrar_},
        {EXTRAER, StyleRole::primary_button, "btn_extraer_csv", "download",
         &RemoteTab::extraer_datos_csv, &btn_extraer_},
    };
    for (const ButtonDef& s : defs) {
        QPushButton* b = make_icon_button(
            row, icons,
            {.text = s.text, .role = s.role, .object_name = s.name, .height = 45, .compact = true},
            QLatin1String(s.icon));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QPushButton::clicked, this, s.action);
        rl->addWidget(b);
        *s.member = b;
    }
    return row;
}

// Reads the widget at the moment of the call, so callers get what is on screen, saved or not. An
// unknown key gives an empty string.
QString RemoteTab::field_text(const std::string& key) const {
    for (const Field& f : fields_) {
        // A password is taken exactly as typed.
        if (f.key == key) return key == PASSWORD_KEY ? f.entry->text() : f.entry->text().trimmed();
    }
    return {};
}

// The result is a copy of the form at this moment, and later typing does not change it. The port
// goes in as a number: " 3307 " is trimmed and becomes 3307, and an empty field becomes 3306.
std::optional<nlohmann::json> RemoteTab::connection_settings() {
    const std::optional<int> port = parse_port(field_text(config_key::DB_PORT));
    if (!port) {
        Dialogs::instance().warning(
            this, QStringLiteral("Atención"),
            QStringLiteral("El puerto debe ser un número entero entre 1 y 65535."));
        return std::nullopt;
    }
    return nlohmann::json{{settings_key::HOST, field_text(config_key::DB_HOST).toStdString()},
                          {settings_key::PORT, *port},
                          {settings_key::USER, field_text(config_key::DB_USER).toStdString()},
                          {settings_key::PASSWORD, field_text(config_key::DB_PASS).toStdString()},
                          {settings_key::DATABASE, field_text(config_key::DB_NAME).toStdString()}};
}

// Values go out as text without any check, so the callers run connection_settings() first. A port
// left empty is stored empty here, although the parsed settings carry 3306.
std::vector<ConfigWrite> RemoteTab::field_writes() const {
    std::vector<ConfigWrite> writes;
    for (const Field& f : fields_)
        writes.push_back({f.key, Value(field_text(f.key).toStdString()), f.label});
    return writes;
}

void RemoteTab::probar_conexion() {
    const auto settings = connection_settings();
    if (!settings) return;
    // Kept so the form shows them again; the test does not depend on it.
    for (const QString& line : write_config(db_, field_writes()))
        db_.logger()->warn("No se guardó el formulario remoto: {}", line.toStdString());
    // The work captures this pointer and a copy of the settings instead of the tab, so it reads
    // neither the form nor any member while it runs.
    DatabaseManager* db = &db_;
    run_with_busy_button<Result>(
        this, btn_probar_, QStringLiteral("CONECTANDO..."),
        [db, settings = *settings] { return db->test_mysql_connection(settings); },
        [this](const Outcome<Result>& o) {
            // An outcome without a value carries only an error text. Turning it into a failed
            // Result lets one branch report both that and a refused connection.
            const Result r = o.value ? *o.value : Result{false, o.error};
            if (r.ok)
                Dialogs::instance().info(this, QStringLiteral("Prueba de Conexión"), qs(r.message));
            else
                Dialogs::instance().error(this, QStringLiteral("Error"), qs(r.message));
        });
}

// Writes to two places, the configuration store and then settings.json. The file is tried even
// when some rows failed, so that a single dialog can list everything that was not saved.
void RemoteTab::guardar_configuracion() {
    const auto settings = connection_settings();
    if (!settings) return;
    std::vector<ConfigWrite> writes = field_writes();
    writes.push_back({config_key::DB_SYNC_ENABLED, Value(switch_sync_->isChecked() ? 1 : 0),
                      QStringLiteral("Habilitar sincronización automática")});
    QStringList failed = write_config(db_, writes);
    // The hook may be unset and is tested before the call; an unset hook is reported like a failed
    // write.
    if (!shell_.save_mysql_config || !shell_.save_mysql_config(*settings))
        failed << QStringLiteral("settings.json: no se pudo escribir el archivo");
    if (!failed.isEmpty()) {
        Dialogs::instance().error(this, QStringLiteral("Error"),
                                  QStringLiteral("No se pudo guardar toda la configuración:\n") +
                                      failed.join(QLatin1Char('\n')));
        return;
    }
    Dialogs::instance().info(
        this, QStringLiteral("Éxito"),
        QStringLiteral("Configuración híbrida guardada en settings.json.\n"
                       "Reinicie la aplicación para conectar al nuevo servidor."));
}

// The order matters: check the port, ask, copy, and only after a successful copy change
// settings.json. A refused or failed copy thus leaves the start-up server as it was. The form's
// fields are not written to the configuration store here.
void RemoteTab::migrar_a_remoto() {
    const auto settings = connection_settings();
    if (!settings) return;
    if (!Dialogs::instance().ask_yes_no(
            this, QStringLiteral("Confirmar Migración"),
            QStringLiteral("ADVERTENCIA: Esta operación copiará TODOS los datos actuales al "
                           "servidor remoto.\nSe borrarán/reemplazarán las tablas en el destino si "
                           "ya existen.\n\n¿Está completamente seguro de persistir sus datos "
                           "locales a la nube?"))) {
        return;
    }
    DatabaseManager* db = &db_;
    // Becomes null if the tab is destroyed during the copy, so the dialogs in the answer then get
    // a null parent instead of a dangling one.
    QPointer<RemoteTab> self(this);
    // settings.json is written whatever became of the screen meanwhile: the
    // copy is done and the next start must use it. Hence the application as
    // the answer's context, not this tab.
    auto save_mysql_config = shell_.save_mysql_config;
    // Neither lambda captures this. The save function was copied out of shell_ beforehand, because
    // shell_ can only be reached through the tab, which may be gone when the answer arrives.
    run_with_busy_button<Result>(
        QCoreApplication::instance(), btn_migrar_, QStringLiteral("MIGRANDO..."),
        [db, settings = *settings] { return db->migrate_to_remote(settings); },
        [self, save_mysql_config, settings = *settings](const Outcome<Result>& o) {
            // No value means the work ended without a Result, and only the error text is there to
            // show.
            if (!o.value) {
                Dialogs::instance().error(self, QStringLiteral("Error"),
                                          QStringLiteral("Error crítico: ") + qs(o.error));
                return;
            }
            const QString message = qs(o.value->message);
            // Here the copy itself reported the failure; returning now keeps settings.json
            // pointing at the current server.
            if (!o.value->ok) {
                Dialogs::instance().error(self, QStringLiteral("Error"), message);
                return;
            }
            // The data is already on the remote server at this point, so the message keeps the
            // copy's own text and adds that the start-up server did not change.
            if (!save_mysql_config || !save_mysql_config(settings)) {
                Dialogs::instance().error(self, QStringLiteral("Error"),
                                          message + QStringLiteral("\n\nNo se pudo guardar "
                                                                   "settings.json: el programa "
                                                                   "seguirá usando el servidor "
                                                                   "actual."));
                return;
            }
            Dialogs::instance().info(
                self, QStringLiteral("Éxito"),
                message + QStringLiteral("\n\nSe ha configurado el servidor remoto como "
                                         "predeterminado en settings.json.\nPor favor, reinicie la "
                                         "aplicación para reflejar los cambios."));
        });
}

void RemoteTab::extraer_datos_csv() {
    // No export folder is kept: the desktop, where the documents go too.
    const auto folder = Dialogs::instance().choose_folder(
        this, QStringLiteral("Seleccione carpeta para exportar datos"),
        qs(desktop_path().string()));
    // No folder chosen: leave without a message, before the button turns busy.
    if (!folder || folder->isEmpty()) return;
    DatabaseManager* db = &db_;
    const QString where = *folder;
    run_with_busy_button<QStringList>(
        this, btn_extraer_, QStringLiteral("EXPORTANDO..."),
        [db, path = std::filesystem::path(where.toStdString())] { return export_tables(db, path); },
        [this, where](const Outcome<QStringList>& o) {
            // An error is shown only when nothing was exported. After a partial export the success
            // text lists just the tables that were written, so a failed venta shows up as "ventas"
            // not being in the list.
            if (!o.value || o.value->isEmpty()) {
                Dialogs::instance().error(
                    this, QStringLiteral("Error"),
                    QStringLiteral("No se pudieron exportar los datos. Verifique la conexión."));
                return;
            }
            Dialogs::instance().info(this, QStringLiteral("Éxito"),
                                     QStringLiteral("Se han exportado las siguientes tablas:\n") +
                                         o.value->join(QStringLiteral(", ")) +
                                         QStringLiteral("\n\nUbicación: ") + where);
        });
}

}  // namespace pos
