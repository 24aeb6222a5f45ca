/*
 * Gathers the upkeep tasks of the installation: the data folder, the backup folder, the update
 * check and the factory reset. Each task has a card made by its own build function and a slot
 * behind the card's button. The two folder choices go through store_setting into the shell's
 * settings, while the reset goes to the database. Closing windows, quitting and showing the update
 * prompt are left to the shell's callbacks, which are tested before use because they may be empty.
 */
#include "modules/config/maintenance_tab.h"

#include <exception>
#include <optional>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <spdlog/logger.h>

#include "core/base/config_keys.h"
#include "core/base/constants.h"
#include "core/database_manager.h"
#include "core/net/updater.h"
#include "modules/config/busy_button.h"
#include "modules/config/config_widgets.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"

namespace pos {

namespace {

const QString BUSCAR = QStringLiteral(" BUSCAR ACTUALIZACIÓN");

// Gives an empty text when the key is missing or holds something other than a string, such as null
// or a number; the type test keeps get<std::string> from throwing on those.
QString backup_dir_of(const nlohmann::json& settings) {
    const auto it = settings.find(settings_key::BACKUP_DIR);
    return it != settings.end() && it->is_string() ? qs(it->get<std::string>()) : QString();
}

}  // namespace

MaintenanceTab::MaintenanceTab(QWidget* parent, DatabaseManager& db, IconRenderer& icons,
                               ConfigShell& shell)
    : QWidget(parent), db_(db), shell_(shell) {
    setObjectName("tab_red_respaldo");
    build_ui(icons);
}

// The cards are created while the arguments are evaluated, before add_section makes the title. The
// order on the screen comes from the column, so this does not show.
void MaintenanceTab::build_ui(IconRenderer& icons) {
    QVBoxLayout* column = make_scroll_page(this, "scroll_red_respaldo");
    QWidget* inner = column->parentWidget();
    // Tighter than the 10 that make_scroll_page sets; add_section adds its own 10 before each
    // title to keep the sections apart.
    column->setSpacing(8);
    add_section(column, QStringLiteral("Conectividad y Red Local"),
                QStringLiteral("Para compartir la base de datos, coloque el archivo en una carpeta "
                               "compartida de red."),
                StyleRole::primary_label, build_data_card(inner, icons));
    add_section(column, QStringLiteral("Respaldo de Seguridad (Cloud/Drive)"),
                QStringLiteral("Sincronice sus respaldos con Google Drive seleccionando la carpeta "
                               "compartida."),
                StyleRole::primary_label, build_backup_card(inner, icons));
    add_section(column, QStringLiteral("Control de Versiones y Actualizaciones"), QString(),
                StyleRole::primary_label, build_version_card(inner, icons));
    add_section(column, QStringLiteral("Zona de Peligro"), QString(), StyleRole::danger_label,
                build_danger_card(inner, icons));
}

// Appends title, optional explanation and card to the column, in that order. An empty explanation
// adds no label, so it leaves no gap.
void MaintenanceTab::add_section(QVBoxLayout* column, const QString& title,
                                 const QString& explanation, StyleRole title_role, QWidget* card) {
    QWidget* inner = column->parentWidget();
    column->addSpacing(10);
    column->addWidget(make_label(inner, title, title_role, 18, true));
    if (!explanation.isEmpty()) {
        QLabel* text = make_label(inner, explanation, StyleRole::muted_label, 12, false);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    column->addWidget(card);
}

QWidget* MaintenanceTab::build_data_card(QWidget* parent, IconRenderer& icons) {
    QFrame* card = make_card(parent, StyleRole::card, "card_ruta_datos");
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(20, 15, 20, 15);
    cl->addWidget(
        make_label(card, QStringLiteral("Ruta de Datos Actual:"), StyleRole::text_label, 12, true));
    QLabel* path = make_label(card, qs(db_.db_path()), StyleRole::secondary_label, 11, false,
                              "lbl_ruta_datos");
    // Lets the user select and copy the path, which is handy for finding the folder before moving
    // its files.
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cl->addWidget(path);
    cl->addSpacing(6);
    QPushButton* cambiar =
        make_icon_button(card, icons,
                         {.text = QStringLiteral(" Cambiar Ubicación de Datos (Red)"),
                          .role = StyleRole::primary_button,
                          .object_name = "btn_cambiar_ruta",
                          .height = 40},
                         QStringLiteral("share-2"));
    connect(cambiar, &QPushButton::clicked, this, &MaintenanceTab::cambiar_ruta_datos);
    cl->addWidget(cambiar, 0, Qt::AlignLeft);
    return card;
}

QWidget* MaintenanceTab::build_backup_card(QWidget* parent, IconRenderer& icons) {
    QFrame* card = make_card(parent, StyleRole::card, "card_respaldo");
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(20, 15, 20, 15);
    cl->addWidget(
        make_label(card, QStringLiteral("Carpeta de Respaldo:"), StyleRole::text_label, 12, true));
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    QString folder;
    // Without a loader the folder stays empty and the entry shows its placeholder.
    if (shell_.load_settings) folder = backup_dir_of(shell_.load_settings());
    entry_backup_ =
        make_entry(card, "entry_backup_dir", QStringLiteral("Carpeta de Respaldo"), folder, 500);
    row->addWidget(entry_backup_);
    QPushButton* elegir = make_icon_button(card, icons,
                                           {.text = QStringLiteral(" Seleccionar Carpeta"),
                                            .role = StyleRole::ghost_button,
                                            .object_name = "btn_seleccionar_carpeta",
                                            .bold = false,
                                            .height = Theme::INPUT_HEIGHT},
                                           QStringLiteral("folder"), Theme::TEXT_SECONDARY);
    connect(elegir, &QPushButton::clicked, this, &MaintenanceTab::seleccionar_carpeta_respaldo);
    row->addWidget(elegir);
    row->addStretch(1);
    cl->addLayout(row);
    // Where the backup made on quitting goes when no folder is chosen.
    const QString fallback = qs(db_.default_backup_dir().string());
    // The whole path does not fit the entry at 1366 x 768: the label below
    // spells it out, the hint stays short.
    entry_backup_->setPlaceholderText(QStringLiteral("Sin elegir: Backups en la carpeta de datos"));
    // The tooltip and the label below carry the same full path, taken from the database manager's
    // default.
    entry_backup_->setToolTip(fallback);
    QLabel* where = make_label(
        card,
        QStringLiteral("Al salir del programa se guarda un respaldo en esta carpeta; sin "
                       "carpeta elegida, en %1")
            .arg(fallback),
        StyleRole::muted_label, 11, false, "lbl_respaldo_destino");
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cl->addWidget(where);
    return card;
}

QWidget* MaintenanceTab::build_version_card(QWidget* parent, IconRenderer& icons) {
    QFrame* card = make_card(parent, StyleRole::card, "card_version");
    auto* cl = new QHBoxLayout(card);
    cl->setContentsMargins(20, 15, 20, 15);
    cl->addWidget(make_label(card, QStringLiteral("Versión Actual: v") + qs(VERSION),
                             StyleRole::text_label, 13, true, "lbl_version"));
    cl->addStretch(1);
    // Kept in a member because buscar_actualizacion disables the button and changes its text while
    // the check runs.
    btn_actualizar_ = make_icon_button(card, icons,
                                       {.text = BUSCAR,
                                        .role = StyleRole::primary_button,
                                        .object_name = "btn_buscar_actualizacion",
                                        .height = 40},
                                       QStringLiteral("refresh-cw"));
    connect(btn_actualizar_, &QPushButton::clicked, this, &MaintenanceTab::buscar_actualizacion);
    cl->addWidget(btn_actualizar_);
    return card;
}

QWidget* MaintenanceTab::build_danger_card(QWidget* parent, IconRenderer& icons) {
    QFrame* card = make_card(parent, StyleRole::danger_card, "card_zona_peligro");
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(20, 15, 20, 15);
    cl->setSpacing(8);
    cl->addWidget(make_label(card, QStringLiteral("Restablecimiento de Fábrica"),
                             StyleRole::danger_label, 13, true));
    QLabel* text =
        make_label(card,
                   QStringLiteral("Esta acción eliminará PERMANENTEMENTE todos los productos, "
                                  "clientes, ventas y configuraciones operativas.\n"
                                  "Solo se mantendrán los usuarios."),
                   StyleRole::secondary_label, 12, false, "lbl_advertencia_reset");
    text->setWordWrap(true);
    cl->addWidget(text);
    QPushButton* borrar = make_icon_button(card, icons,
                                           {.text = QStringLiteral(" BORRAR TODOS LOS DATOS"),
                                            .role = StyleRole::danger_button,
                                            .object_name = "btn_borrar_datos",
                                            .height = 45},
                                           QStringLiteral("trash-2"));
    // The button leads to the confirmations and not straight to the deletion; restablecer_fabrica
    // asks twice first.
    connect(borrar, &QPushButton::clicked, this, &MaintenanceTab::restablecer_fabrica);
    cl->addWidget(borrar, 0, Qt::AlignLeft);
    return card;
}

// Changes one key of the settings and keeps the rest: the document is loaded anew, the key
// replaced and the whole written back. With {"a": 1} loaded, storing "b" writes both. Returns true
// only after save_settings has returned, so callers can make their next step depend on it.
bool MaintenanceTab::store_setting(const char* key, const QString& folder) {
    try {
        nlohmann::json settings = shell_.load_settings();
        settings[key] = folder.toStdString();
        shell_.save_settings(settings);
        // An empty callback is covered as well: calling an empty std::function throws
        // std::bad_function_call, which the handler below catches like a failed read or write.
        return true;
    } catch (const std::exception& e) {
        db_.logger()->error("No se pudo guardar settings.json: {}", e.what());
        Dialogs::instance().error(
            this, QStringLiteral("Error"),
            QStringLiteral("No se pudo guardar settings.json:\n") + qs(e.what()));
        return false;
    }
}

// Stores the new data folder and then asks the shell to quit. The files are not moved here, which
// is why the message asks the user to do so.
void MaintenanceTab::cambiar_ruta_datos() {
    const auto folder = Dialogs::instance().choose_folder(
        this, QStringLiteral("Seleccionar nueva carpeta de datos POS"),
        qs(shell_.data_dir.string()));
    // A cancelled or empty choice ends here, before the notice and before any setting is touched.
    if (!folder || folder->isEmpty()) return;
    Dialogs::instance().info(this, QStringLiteral("Importante"),
                             QStringLiteral("Para aplicar el cambio de ruta, la aplicación se "
                                            "cerrará. \n\nAsegúrese de mover sus archivos actuales "
                                            "a la nueva ubicación."));
    // Unsaved, the change would be lost with the shutdown: then nothing ends.
    if (!store_setting(settings_key::DATA_DIR, *folder)) return;
    // Quitting must come after the save, since the process does not outlive a full shutdown.
    if (shell_.quit_app) shell_.quit_app();
}

// Picks where the chooser opens, then stores the choice. Text typed into the entry plays no part
// in either step.
void MaintenanceTab::seleccionar_carpeta_respaldo() {
    // The folder saved, not one typed by hand; without one, where the
    // backups go by default.
    QString now;
    if (shell_.load_settings) now = backup_dir_of(shell_.load_settings());
    // With nothing saved the chooser opens in the "Backups" folder below the data folder: for
    // data_dir "/srv/pos" that is "/srv/pos/Backups".
    if (now.isEmpty()) now = qs((shell_.data_dir / "Backups").string());
    const auto folder = Dialogs::instance().choose_folder(
        this, QStringLiteral("Seleccionar carpeta de Google Drive o Local"), now);
    if (!folder || folder->isEmpty()) return;
    // The entry changes only once the setting is stored, so after a failed save it still shows its
    // earlier text.
    if (store_setting(settings_key::BACKUP_DIR, *folder)) entry_backup_->setText(*folder);
}

// Runs the check away from the GUI thread with the button busy, then shows either the shell's
// prompt or the "up to date" message.
void MaintenanceTab::buscar_actualizacion() {
    using Found = std::optional<VersionInfo>;
    // The address is copied so that the work below captures no member: it runs on another thread
    // and must not depend on this tab still existing.
    const std::string url = shell_.update_url;
    auto prompt = shell_.show_update_prompt;
    run_with_busy_button<Found>(
        this, btn_actualizar_, QStringLiteral(" BUSCANDO..."),
        [url] {
            Found found;
            // The callback fills a local that is returned right after the call, so it has to run
            // before check_for_updates returns. If it is not called, found stays empty.
            Updater(url).check_for_updates(std::string(VERSION),
                                           [&found](const VersionInfo& info) { found = info; });
            return found;
        },
        [this, prompt](const Outcome<Found>& outcome) {
            // Two levels to test: the outer value is missing when the work failed, the inner one
            // when the check ran but found nothing newer. Only with both present does ** reach a
            // VersionInfo.
            if (outcome.value && *outcome.value) {
                // With no prompt set in the shell, a newer version is found without any dialog;
                // the return still keeps the "up to date" message from appearing.
                if (prompt) prompt(**outcome.value);
                return;
            }
            // A failed check says the same: nothing newer was found.
            Dialogs::instance().info(
                this, QStringLiteral("Sistema al Día"),
                QStringLiteral("Usted ya cuenta con la última versión instalada."));
        });
}

// Wipes the operating data after two confirmations, then ends the process. The steps are ordered:
// confirm, close the windows, reset, report, end. A "no" to either question leaves everything as
// it was.
void MaintenanceTab::restablecer_fabrica() {
    const QString aviso = QStringLiteral(
        "¿ESTÁ COMPLETAMENTE SEGURO?\n\nSe eliminarán TODOS los datos de:\n"
        "- Inventario y Productos\n- Clientes y Cuentas por Cobrar\n- Historial de Ventas y Caja\n"
        "- Recetas y Mesas\n\nEsta acción NO SE PUEDE DESHACER.");
    if (!Dialogs::instance().ask_yes_no(this, QStringLiteral("⚠️ ADVERTENCIA CRÍTICA"), aviso))
        return;
    if (!Dialogs::instance().ask_yes_no(
            this, QStringLiteral("Última Confirmación"),
            QStringLiteral("¿Realmente desea borrar TODO el sistema?"))) {
        return;
    }
    // The terminal and the inventory hold products in memory: they go first.
    if (shell_.close_module_windows) shell_.close_module_windows();
    const Result r = db_.factory_reset();
    // On failure the program goes on running and shows the store's message, though the module
    // windows have already been closed.
    if (!r.ok) {
        Dialogs::instance().error(this, QStringLiteral("Error"), qs(r.message));
        return;
    }
    // The message has to come before end_process, as nothing can be shown after it.
    Dialogs::instance().info(
        this, QStringLiteral("Sistema Reiniciado"),
        qs(r.message) + QStringLiteral("\nLa aplicación se cerrará ahora para prevenir "
                                       "corrupción de memoria."));
    // Unlike quit_app, this ends at once without making a backup; status 0 reports a normal end.
    if (shell_.end_process) shell_.end_process(0);
}

}  // namespace pos
