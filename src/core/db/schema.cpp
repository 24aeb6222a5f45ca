#include "core/db/schema.h"

#include <random>
#include <stdexcept>

#include "core/db/database_connection.h"
#include "core/db/embedded_sql.h"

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

void run_file(MySQLCursor& cursor, const std::string& name) {
    for (const auto& statement : SchemaInitializer::split_statements(sql_file(name))) {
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

// The product change stamp and its index, added to a database made before the
// terminals asked for changes; a database that has them is left alone.
void add_missing_product_stamp(MySQLCursor& cursor) {
    if (!schema_has(cursor,
                    "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                    "DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = ?",
                    "producto", "producto_modificado")) {
        cursor.execute(
            "ALTER TABLE producto ADD COLUMN producto_modificado TIMESTAMP(6) NOT NULL "
            "DEFAULT CURRENT_TIMESTAMP(6) ON UPDATE CURRENT_TIMESTAMP(6) INVISIBLE");
    }
    if (!schema_has(cursor,
                    "SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                    "DATABASE() AND TABLE_NAME = ? AND INDEX_NAME = ?",
                    "producto", "idx_producto_modificado")) {
        cursor.execute(
            "ALTER TABLE producto ADD KEY idx_producto_modificado (producto_modificado)");
    }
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
    run_file(cursor, "schema.sql");
    run_file(cursor, "seed.sql");
    cursor.execute("COMMIT");
}

void SchemaInitializer::add_missing_tables(DriverConnection& conn) {
    MySQLCursor cursor(conn);
    run_file(cursor, "schema.sql");
    add_missing_product_stamp(cursor);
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
