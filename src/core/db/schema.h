#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

class DriverConnection;
class MySQLCursor;

// The first administrator's login as chosen at initialisation. When no
// password was given, one is generated and `generated` is set, so the caller
// shows it once.
struct FirstAdmin {
    std::string login;
    std::string password;
    bool generated = false;
};

// A plain key as a table of sql/schema.sql declares it.
struct DeclaredKey {
    std::string table;
    std::string name;
    std::string columns;  // "(a, b)"
    friend bool operator==(const DeclaredKey&, const DeclaredKey&) = default;
};

// Creates the tables and seed rows of sql/ in an empty database, and the
// first administrator. The system ships no default credentials: the caller
// chooses them (choose_first_admin) and hashes the password.
class SchemaInitializer {
  public:
    // Reads an environment variable: nullptr when unset (std::getenv fits).
    using EnvLookup = std::function<const char*(const char*)>;

    // True when the connection's selected database holds no table.
    static bool is_empty(DriverConnection& conn);

    // Runs schema.sql, then seed.sql, statement by statement; the seeds are
    // committed. Safe to run again: tables are created only when missing and
    // seed rows only when their id is free, so an existing database keeps its
    // rows and values (this also completes an initialisation cut short).
    // Throws DbError with the server's text on failure.
    static void create(DriverConnection& conn);

    // Runs schema.sql alone: the tables, plain keys and triggers a newer
    // program version added are created in a database made by an older one,
    // and the kept figures (sales per type, product count and stock value)
    // are made to agree with the rows; the rows, seed rows the shop deleted
    // included, stay as they are. A column a newer version added to an
    // existing table is added too (the product change stamp). A trigger the
    // server refuses to create for want of rights is left out (see
    // present_triggers).
    static void add_missing_tables(DriverConnection& conn);

    // The views of schema.sql, each made when missing (a copied database
    // gets its tables by themselves).
    static void create_views(MySQLCursor& cursor);

    // Inserts user 1 with role 1 ("Administrador") and register 1, `login`
    // as login name and an empty e-mail; commits. Throws DbError (duplicate
    // key) when user 1 already exists.
    static void create_first_admin(DriverConnection& conn, const std::string& login,
                                   const std::string& password_hash, const std::string& nombre);

    // Login from VELMORA_ADMIN_USER (default "admin"), password from
    // VELMORA_ADMIN_PASSWORD, else generated. Empty values count as unset.
    static FirstAdmin choose_first_admin(const EnvLookup& env);

    // Letters and digits from the system's random source.
    static std::string generate_password(std::size_t length = 20);

    // Statements of an sql/ file: whole-line "--" comments and blank lines
    // dropped, a statement ends with ";" at the end of a line (the ";" is
    // removed).
    static std::vector<std::string> split_statements(std::string_view sql);

    // The plain (non-unique) keys of the CREATE TABLE statements of `sql`,
    // in file order. Unique keys are left out: adding one to a filled table
    // may fail on its rows.
    static std::vector<DeclaredKey> declared_keys(std::string_view sql);

    // The triggers this database has. With every one schema.sql declares in
    // place (all_declared_triggers), the kept figures follow the rows; with
    // trg_venta_codigo_emitido, each sale's code is recorded as it goes in.
    // An account without the right to create triggers (or a server with
    // binary logging that wants more) leaves them out: the figures are then
    // counted from the tables, and the codes recorded by the sale itself.
    static std::set<std::string> present_triggers(MySQLCursor& cursor);
    static bool all_declared_triggers(const std::set<std::string>& present);
};

}  // namespace pos
