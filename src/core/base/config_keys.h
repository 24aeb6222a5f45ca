#pragma once

namespace pos {

// The keys of the company-configuration row (table empresa_config): the
// columns get_config() answers and update_config() accepts. One spelling for
// the store and every screen, so a misspelt key fails to compile instead of
// reading nothing.
namespace config_key {
inline constexpr const char* EMPRESA_NOMBRE = "empresa_nombre";
inline constexpr const char* EMPRESA_RIF = "empresa_rif";
inline constexpr const char* EMPRESA_DIRECCION = "empresa_direccion";
inline constexpr const char* EMPRESA_TELEFONO = "empresa_telefono";
// A non-empty company e-mail is also user 1's e-mail and login name.
inline constexpr const char* EMPRESA_EMAIL = "empresa_email";
inline constexpr const char* PREFERENCIA_TASA = "preferencia_tasa";
inline constexpr const char* MOD_LICORERIA = "mod_licoreria";
inline constexpr const char* MOD_PANADERIA = "mod_panaderia";
inline constexpr const char* MOD_RESTAURANTE = "mod_restaurante";
inline constexpr const char* SETUP_COMPLETADO = "setup_completado";
// Not a column: the value becomes user 1's password hash.
inline constexpr const char* ADMIN_PASSWORD = "admin_password";
inline constexpr const char* DB_HOST = "db_host";
inline constexpr const char* DB_PORT = "db_port";
inline constexpr const char* DB_USER = "db_user";
// Kept in the credential store; the column only holds a legacy value.
inline constexpr const char* DB_PASS = "db_pass";
inline constexpr const char* DB_NAME = "db_name";
inline constexpr const char* DB_SYNC_ENABLED = "db_sync_enabled";
// IGTF on payments in foreign currency: on/off and its percentage ("3").
inline constexpr const char* IGTF_ACTIVO = "igtf_activo";
inline constexpr const char* IGTF_PORCENTAJE = "igtf_porcentaje";
// Bank holidays, YYYY-MM-DD separated by commas: no official rate is
// published on them.
inline constexpr const char* FERIADOS = "feriados";
}  // namespace config_key

// The keys of settings.json, of its connection object (MYSQL) and of its
// outside addresses (SERVICES).
namespace settings_key {
inline constexpr const char* MYSQL = "mysql";
inline constexpr const char* DATA_DIR = "data_dir";
inline constexpr const char* BACKUP_DIR = "backup_dir";
inline constexpr const char* SERVICES = "services";
// This till's name in the register's ledger (default: the host name), and
// whether it counts a drawer of its own (default: the shared register).
inline constexpr const char* TERMINAL = "terminal";
inline constexpr const char* CAJA_PROPIA = "caja_propia";

inline constexpr const char* HOST = "host";
inline constexpr const char* PORT = "port";
// Several servers ("host:port" each): the first reachable is written to, the
// others are stand-bys. In the connection object or at the top of the file.
inline constexpr const char* DB_SERVERS = "db_servers";
inline constexpr const char* USER = "user";
inline constexpr const char* PASSWORD = "password";
inline constexpr const char* DATABASE = "database";
inline constexpr const char* CONNECT_TIMEOUT = "connect_timeout";
inline constexpr const char* READ_TIMEOUT = "read_timeout";
inline constexpr const char* WRITE_TIMEOUT = "write_timeout";

inline constexpr const char* MONITOR_URL = "monitor_url";
inline constexpr const char* DOLAR_API_URL = "dolar_api_url";
inline constexpr const char* UPDATE_URL = "update_url";
inline constexpr const char* GUIDE_URL = "guide_url";
inline constexpr const char* CATALOGUE_URL = "catalogue_url";
inline constexpr const char* SUPPORT_URL = "support_url";
}  // namespace settings_key

// The receipt printer of this till: settings.json's PRINTER object and its
// keys (see core/documents/printer_settings.h for their meaning).
namespace printer_key {
inline constexpr const char* PRINTER = "printer";
inline constexpr const char* KIND = "kind";
inline constexpr const char* HOST = "host";
inline constexpr const char* PORT = "port";
inline constexpr const char* DEVICE = "device";
inline constexpr const char* QUEUE = "queue";
inline constexpr const char* CUPS_SERVER = "cups_server";
inline constexpr const char* WIDTH_MM = "width_mm";
inline constexpr const char* DRAWER_PIN = "drawer_pin";
inline constexpr const char* PULSE_ON_MS = "pulse_on_ms";
inline constexpr const char* PULSE_OFF_MS = "pulse_off_ms";
inline constexpr const char* STATUS_POLLING = "status_polling";
inline constexpr const char* QR_MODE = "qr_mode";
inline constexpr const char* CONNECT_TIMEOUT_MS = "connect_timeout_ms";
inline constexpr const char* IO_TIMEOUT_MS = "io_timeout_ms";
}  // namespace printer_key

}  // namespace pos
