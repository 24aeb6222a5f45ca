#include "core/db/schema.h"

#include <mysqld_error.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/db/database_connection.h"
#include "core/db/embedded_sql.h"
#include "core/db/money_upgrade.h"

namespace pos {

namespace {

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

const std::string& sql_file(const std::string& name) {
    const auto& files = embedded_sql();
    const auto it = files.find(name);
    if (it == files.end()) throw std::runtime_error("Missing embedded SQL file: " + name);
    return it->second;
}

constexpr std::string_view CREATE_TRIGGER = "CREATE TRIGGER IF NOT EXISTS ";
constexpr int STRUCTURE_LOCK_WAIT_S = 10;
const char* const STRUCTURE_BUSY =
    "No se pudo actualizar la estructura de la base de datos: otras cajas la están usando. "
    "Abra el programa de nuevo en un momento.";

// The trigger a CREATE TRIGGER statement makes.
std::string trigger_name(const std::string& statement) {
    const std::string_view rest = std::string_view(statement).substr(CREATE_TRIGGER.size());
    return std::string(rest.substr(0, rest.find(' ')));
}

// Read from the file once: asked on every figure read.
const std::vector<std::string>& declared_triggers() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& statement : SchemaInitializer::split_statements(sql_file("schema.sql")))
            if (statement.starts_with(CREATE_TRIGGER)) out.push_back(trigger_name(statement));
        return out;
    }();
    return names;
}

// Refusals that mean the account may not create triggers here.
bool lacks_trigger_rights(unsigned code) {
    return code == ER_TABLEACCESS_DENIED_ERROR || code == ER_SPECIFIC_ACCESS_DENIED_ERROR ||
           code == ER_DBACCESS_DENIED_ERROR || code == ER_BINLOG_CREATE_ROUTINE_NEED_SUPER;
}

// Which statements of a file to run: the triggers go in once every column
// they name is there.
enum class Part { all, tables, triggers };

void run_file(MySQLCursor& cursor, const std::string& name, Part part = Part::all) {
    const auto statements = SchemaInitializer::split_statements(sql_file(name));
    std::optional<std::set<std::string>> triggers;
    for (const auto& statement : statements) {
        const bool is_trigger = statement.starts_with(CREATE_TRIGGER);
        if ((part == Part::tables && is_trigger) || (part == Part::triggers && !is_trigger)) {
            continue;
        }
        if (is_trigger) {
            // Even when the trigger exists, CREATE TRIGGER waits for the
            // table's exclusive metadata lock, and every till's sale would
            // queue behind it: a trigger in place is left alone.
            if (!triggers) triggers = SchemaInitializer::present_triggers(cursor);
            if (triggers->count(trigger_name(statement))) continue;
            try {
                cursor.execute(statement);
            } catch (const DbError& e) {
                if (!lacks_trigger_rights(e.code())) throw;
            }
            continue;
        }
        cursor.execute(statement);
    }
}

// Whether information_schema lists that column or index of a table of this
// database (`sql` counts the rows for the table and the name).
bool schema_has(MySQLCursor& cursor, const char* sql, const std::string& table,
                const std::string& name) {
    cursor.execute(sql, {table, name});
    const auto row = cursor.fetchone();
    return row && !row->empty() && row->front().to_int() > 0;
}

bool has_column(MySQLCursor& cursor, const std::string& table, const std::string& column) {
    return schema_has(cursor,
                      "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                      "DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = ?",
                      table, column);
}

bool has_table(MySQLCursor& cursor, const std::string& table) {
    cursor.execute(
        "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
        "TABLE_NAME = ?",
        {table});
    const auto row = cursor.fetchone();
    return row && !row->empty() && row->front().to_int() > 0;
}

// A column schema.sql declares on a table that an older version made
// without it: CREATE TABLE IF NOT EXISTS leaves that table as it is. The
// definition is the file's (a test compares an upgraded database with a new
// one); its plain keys follow with the other missing keys.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* definition;
};

constexpr AddedColumn ADDED_COLUMNS[] = {
    {"producto", "producto_modificado",
     "TIMESTAMP(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6) ON UPDATE CURRENT_TIMESTAMP(6) "
     "INVISIBLE"},
    {"caja", "caja_terminal",
     "VARCHAR(255) DEFAULT NULL, ADD UNIQUE KEY uq_caja_terminal (caja_terminal)"},
    {"venta", "tasa_fecha", "VARCHAR(10) DEFAULT NULL"},
    {"venta", "venta_igtf", "DECIMAL(12,2) NOT NULL DEFAULT 0.00"},
    {"venta", "venta_cambio_moneda", "VARCHAR(3) NOT NULL DEFAULT 'USD'"},
    {"venta", "venta_cambio_monto", "DECIMAL(16,2) NOT NULL DEFAULT 0.00"},
    {"tasa_dia", "tasa_fecha", "VARCHAR(10) DEFAULT NULL"},
    {"metodo_pago", "metodo_pago_moneda", "VARCHAR(3) NOT NULL DEFAULT 'USD'"},
    {"metodo_pago", "metodo_pago_efectivo", "TINYINT(1) NOT NULL DEFAULT 0"},
    {"cuenta_por_cobrar_pago", "pago_moneda", "VARCHAR(3) NOT NULL DEFAULT 'USD'"},
    {"cuenta_por_cobrar_pago", "pago_monto_moneda", "DECIMAL(16,2) DEFAULT NULL"},
    {"cuenta_por_cobrar_pago", "pago_efectivo", "TINYINT(1) NOT NULL DEFAULT 1"},
    {"cuenta_por_cobrar_pago", "pago_terminal", "VARCHAR(255) NOT NULL DEFAULT ''"},
    {"empresa_config", "igtf_activo", "TINYINT(1) NOT NULL DEFAULT 0"},
    {"empresa_config", "igtf_porcentaje", "DECIMAL(5,2) NOT NULL DEFAULT 3.00"},
    {"empresa_config", "feriados", "TEXT DEFAULT NULL"},
    {"venta", "venta_uuid", "CHAR(36) DEFAULT NULL, ADD UNIQUE KEY uq_venta_uuid (venta_uuid)"},
    {"venta", "venta_codigo_offline", "VARCHAR(255) DEFAULT NULL"},
};

// Added last, after the money of an older database is carried over: its
// absence says the carrying over is still to do.
constexpr AddedColumn PAYMENTS_MARK = {"venta", "venta_terminal",
                                       "VARCHAR(255) NOT NULL DEFAULT ''"};

void add_column(MySQLCursor& cursor, const AddedColumn& added) {
    if (has_column(cursor, added.table, added.column)) return;
    cursor.execute(std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.column + " " +
                   added.definition);
}

void add_missing_columns(MySQLCursor& cursor) {
    for (const AddedColumn& added : ADDED_COLUMNS) add_column(cursor, added);
}

// Keys a table declares that its copy on the server lacks: CREATE TABLE IF
// NOT EXISTS leaves an existing table as it is, so an index added to the
// file since reaches an older database only this way.
void add_missing_indexes(MySQLCursor& cursor) {
    std::set<std::pair<std::string, std::string>> present;
    cursor.execute(
        "SELECT table_name, index_name FROM information_schema.statistics "
        "WHERE table_schema = DATABASE()");
    for (const Row& row : cursor.fetchall()) {
        present.emplace(row.at(0).to_string(), row.at(1).to_string());
    }
    for (const auto& key : SchemaInitializer::declared_keys(sql_file("schema.sql"))) {
        if (present.count({key.table, key.name})) continue;
        cursor.execute("ALTER TABLE " + key.table + " ADD KEY " + key.name + " " + key.columns);
    }
}

// A count the server keeps per key in sharded rows (by sale type, by payment
// method), with the rows it counts.
struct KeptCount {
    const char* key;      // the key column, in both tables
    const char* counted;  // the table whose rows are counted
    const char* summary;  // the sharded table of the counts
    const char* count;    // its count column
};

constexpr KeptCount SALE_TYPES{"venta_tipo", "venta", "venta_tipo_resumen", "resumen_ventas"};
constexpr KeptCount SALE_METHODS{"metodo_pago_nombre", "venta_pago", "venta_metodo_resumen",
                                 "resumen_lineas"};

// A kept count made to agree with its rows: the difference is taken in one
// statement, so in one consistent view, and added to this connection's shard.
// The names are the constants above, never outside text.
void reconcile(MySQLCursor& cursor, const KeptCount& kept) {
    const std::string key = kept.key, count = kept.count, summary = kept.summary;
    const auto differences =
        cursor
            .execute("SELECT " + key + ", SUM(n) FROM (SELECT " + key + ", COUNT(*) AS n FROM " +
                     kept.counted + " GROUP BY " + key + " UNION ALL SELECT " + key + ", -SUM(" +
                     count + ") FROM " + summary + " GROUP BY " + key + ") d GROUP BY " + key +
                     " HAVING SUM(n) <> 0")
            .fetchall();
    for (const Row& d : differences) {
        cursor.execute("INSERT INTO " + summary + " (" + key + ", resumen_shard, " + count +
                           ") VALUES (?, CONNECTION_ID() MOD 256, ?) ON DUPLICATE KEY UPDATE " +
                           count + " = " + count + " + VALUES(" + count + ")",
                       {d.at(0), d.at(1)});
    }
}

// The same for the product count, stock value and low-stock count.
void reconcile_products(MySQLCursor& cursor) {
    const auto products =
        cursor
            .execute(
                "SELECT SUM(n), SUM(v), SUM(b) FROM ("
                "SELECT COUNT(*) AS n, "
                "COALESCE(SUM(producto_precio_compra * producto_stock_total), 0) AS v, "
                "COALESCE(SUM(producto_stock_total < 5), 0) AS b FROM producto "
                "UNION ALL SELECT -COALESCE(SUM(resumen_productos), 0), "
                "-COALESCE(SUM(resumen_valor), 0), -COALESCE(SUM(resumen_bajos), 0) "
                "FROM producto_resumen) d "
                "HAVING SUM(n) <> 0 OR SUM(v) <> 0 OR SUM(b) <> 0")
            .fetchone();
    if (products) {
        cursor.execute(
            "INSERT INTO producto_resumen (resumen_shard, resumen_productos, resumen_valor, "
            "resumen_bajos) VALUES (CONNECTION_ID() MOD 256, ?, ?, ?) ON DUPLICATE KEY "
            "UPDATE resumen_productos = resumen_productos + VALUES(resumen_productos), "
            "resumen_valor = resumen_valor + VALUES(resumen_valor), "
            "resumen_bajos = resumen_bajos + VALUES(resumen_bajos)",
            {products->at(0), products->at(1), products->at(2)});
    }
}

// Adds to the figures what the triggers did not see: the rows written
// before they existed. Each difference is taken in one statement, so in one
// consistent view; whatever commits after it went through the triggers and
// keeps it. A lock per database keeps two starting programs from adding
// the same difference twice.
void reconcile_summaries(MySQLCursor& cursor) {
    cursor.execute("COMMIT");  // a fresh view for the difference below
    const auto got =
        cursor.execute("SELECT GET_LOCK(CONCAT('velmora_resumen.', DATABASE()), 60)").fetchone();
    if (!got || got->at(0).is_null() || got->at(0).to_int() != 1) {
        throw std::runtime_error("No se pudo reservar la conciliación de los resúmenes");
    }
    try {
        reconcile(cursor, SALE_TYPES);
        reconcile(cursor, SALE_METHODS);
        reconcile_products(cursor);
        cursor.execute("COMMIT");
    } catch (...) {
        cursor.execute("ROLLBACK");
        cursor.execute("DO RELEASE_LOCK(CONCAT('velmora_resumen.', DATABASE()))");
        throw;
    }
    cursor.execute("DO RELEASE_LOCK(CONCAT('velmora_resumen.', DATABASE()))");
}

// The tables, the keys they gained since and exact figures.
void run_schema(MySQLCursor& cursor) {
    // A change of structure waits for the tills' open transactions; it gives
    // up after a few seconds rather than hold every till's next statement
    // behind it for as long as the server's default (a year).
    cursor.execute("SET SESSION lock_wait_timeout = " + std::to_string(STRUCTURE_LOCK_WAIT_S));
    try {
        // A database of the version before payment lines: its sales and its
        // register are carried into the lines and the ledger.
        const bool before_payments = has_table(cursor, PAYMENTS_MARK.table) &&
                                     !has_column(cursor, PAYMENTS_MARK.table, PAYMENTS_MARK.column);
        run_file(cursor, "schema.sql", Part::tables);
        add_missing_columns(cursor);
        add_missing_indexes(cursor);
        std::optional<MoneyWatermark> carried;
        if (before_payments) carried = carry_money_over(cursor);
        add_column(cursor, PAYMENTS_MARK);
        run_file(cursor, "schema.sql", Part::triggers);
        // What older tills rang while the structure changed, before the
        // triggers that now carry their sales were there.
        if (carried) carry_money_over(cursor, *carried);
    } catch (const DbError& e) {
        if (e.code() != ER_LOCK_WAIT_TIMEOUT) throw;
        throw DbError(e.code(), STRUCTURE_BUSY);
    }
    // Sums no trigger keeps would only drift: they are not read then.
    if (SchemaInitializer::all_declared_triggers(SchemaInitializer::present_triggers(cursor)))
        reconcile_summaries(cursor);
}

}  // namespace

std::vector<std::string> SchemaInitializer::split_statements(std::string_view sql) {
    std::vector<std::string> out;
    std::string current;
    std::size_t pos = 0;
    while (pos <= sql.size()) {
        auto end = sql.find('\n', pos);
        if (end == std::string_view::npos) end = sql.size();
        const std::string_view line = trim(sql.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.starts_with("--")) continue;
        if (!current.empty()) current += '\n';
        if (line.ends_with(';')) {
            current += line.substr(0, line.size() - 1);
            const auto statement = trim(current);
            if (!statement.empty()) out.emplace_back(statement);
            current.clear();
        } else {
            current += line;
        }
    }
    const auto rest = trim(current);
    if (!rest.empty()) out.emplace_back(rest);
    return out;
}

std::vector<DeclaredKey> SchemaInitializer::declared_keys(std::string_view sql) {
    static constexpr std::string_view CREATE = "CREATE TABLE IF NOT EXISTS ";
    std::vector<DeclaredKey> out;
    for (const std::string& statement : split_statements(sql)) {
        if (!statement.starts_with(CREATE)) continue;
        const std::string_view rest = std::string_view(statement).substr(CREATE.size());
        const std::string table(trim(rest.substr(0, rest.find_first_of(" (\n"))));
        std::size_t pos = 0;
        while (pos < statement.size()) {
            auto end = statement.find('\n', pos);
            if (end == std::string::npos) end = statement.size();
            std::string_view line = trim(std::string_view(statement).substr(pos, end - pos));
            pos = end + 1;
            if (!line.starts_with("KEY ")) continue;
            if (line.ends_with(',')) line.remove_suffix(1);
            line.remove_prefix(4);
            const auto open = line.find('(');
            if (open == std::string_view::npos) continue;
            out.push_back(DeclaredKey{table, std::string(trim(line.substr(0, open))),
                                      std::string(trim(line.substr(open)))});
        }
    }
    return out;
}

std::set<std::string> SchemaInitializer::present_triggers(MySQLCursor& cursor) {
    std::set<std::string> names;
    cursor.execute(
        "SELECT trigger_name FROM information_schema.triggers "
        "WHERE trigger_schema = DATABASE()");
    for (const Row& row : cursor.fetchall()) names.insert(row.at(0).to_string());
    return names;
}

bool SchemaInitializer::all_declared_triggers(const std::set<std::string>& present) {
    const auto& declared = declared_triggers();
    return std::all_of(declared.begin(), declared.end(),
                       [&](const std::string& t) { return present.count(t) > 0; });
}

bool SchemaInitializer::is_empty(DriverConnection& conn) {
    MySQLCursor cursor(conn);
    cursor.execute(
        "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE()");
    const auto row = cursor.fetchone();
    return !row || row->empty() || row->front().to_int() == 0;
}

void SchemaInitializer::create(DriverConnection& conn) {
    MySQLCursor cursor(conn);
    // DDL commits implicitly, so the tables run outside any transaction.
    run_schema(cursor);
    run_file(cursor, "seed.sql");
    cursor.execute("COMMIT");
}

void SchemaInitializer::create_views(MySQLCursor& cursor) {
    for (const auto& statement : split_statements(sql_file("schema.sql")))
        if (statement.starts_with("CREATE VIEW IF NOT EXISTS ")) cursor.execute(statement);
}

void SchemaInitializer::add_missing_tables(DriverConnection& conn) {
    MySQLCursor cursor(conn);
    run_schema(cursor);
}

void SchemaInitializer::create_first_admin(DriverConnection& conn, const std::string& login,
                                           const std::string& password_hash,
                                           const std::string& nombre) {
    MySQLCursor cursor(conn);
    cursor.execute(
        "INSERT INTO usuario (usuario_id, usuario_usuario, usuario_clave, usuario_nombre, "
        "usuario_apellido, usuario_email, rol_id, caja_id) VALUES (1, ?, ?, ?, '', '', 1, 1)",
        {login, password_hash, nombre});
    cursor.execute("COMMIT");
}

FirstAdmin SchemaInitializer::choose_first_admin(const EnvLookup& env) {
    auto read = [&env](const char* name) -> std::string {
        if (!env) return {};
        const char* value = env(name);
        return value != nullptr ? std::string(value) : std::string();
    };
    FirstAdmin admin;
    admin.login = read("VELMORA_ADMIN_USER");
    if (admin.login.empty()) admin.login = "admin";
    admin.password = read("VELMORA_ADMIN_PASSWORD");
    if (admin.password.empty()) {
        admin.password = generate_password();
        admin.generated = true;
    }
    return admin;
}

std::string SchemaInitializer::generate_password(std::size_t length) {
    static constexpr std::string_view ALPHABET =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;  // the kernel's random source on Linux
    std::uniform_int_distribution<std::size_t> pick(0, ALPHABET.size() - 1);
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) out += ALPHABET[pick(source)];
    return out;
}

}  // namespace pos
