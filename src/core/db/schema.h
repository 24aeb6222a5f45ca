#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

class DriverConnection;

// The first administrator's login as chosen at initialisation. When no
// password was given, one is generated and `generated` is set, so the caller
// shows it once.
struct FirstAdmin {
    std::string login;
    std::string password;
    bool generated = false;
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

    // Runs schema.sql alone: the tables a newer program version added are
    // created in a database made by an older one; its rows, seed rows the
    // shop deleted included, stay as they are. Columns and indexes a newer
    // version added to an existing table are added too (the product change
    // stamp).
    static void add_missing_tables(DriverConnection& conn);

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
};

}  // namespace pos
