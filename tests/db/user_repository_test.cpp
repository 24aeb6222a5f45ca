/*
 * Exercises the user store against a live test database: password hashing and checking, login, and
 * the listing, adding, editing and deleting of accounts. Rows are mostly planted with direct SQL,
 * so a test can start from an old digest or an unknown role; the store then acts through its own
 * pool, and the outcome is read back with raw queries. The captured log tells whether a login
 * migrated a digest to bcrypt. Triggers created inside a test make the server refuse one kind of
 * write, which is how the failure paths are reached.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/db/connection_pool.h"
#include "core/repositories/user_repository.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using test::LogCapture;
using test::TestDatabase;

// Takes its text by value, so the caller's digest keeps its case. The lambda receives an unsigned
// char because toupper is undefined for negative values.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Member order matters. The pool reads its settings from db, and users is built from the pool and
// the logger, so each must be declared after what it uses; destruction then runs in reverse.
class UserRepositoryTest : public ::testing::Test {
  protected:
    TestDatabase db;
    ConnectionPool pool{db.settings()};
    LogCapture log;
    UserRepository users{pool, log.logger()};

    // Writes clave to the row exactly as given, so callers pass a finished hash or digest, not a
    // password. The returned id is the usuario_id the tests look up later. The default rol_id 2 is
    // the role the tests read back as "Vendedor".
    std::int64_t insert_user(const std::string& login, const std::optional<std::string>& clave,
                             const std::string& nombre, const std::string& email, int rol_id = 2) {
        // An absent clave becomes a default Value, which is kept apart from an empty string.
        const Value stored = clave ? Value(*clave) : Value();
        return test::seed_row(db, "usuario",
                              {{"usuario_usuario", login},
                               {"usuario_clave", stored},
                               {"usuario_nombre", nombre},
                               {"usuario_apellido", ""},
                               {"usuario_email", email},
                               {"rol_id", rol_id},
                               {"caja_id", 1}});
    }

    // Reads the column directly and not through the store, so a rewrite of the hash during login
    // or update can be seen from outside.
    std::string stored_hash(std::int64_t id) {
        return db.scalar("SELECT usuario_clave FROM usuario WHERE usuario_id = ?", {id})
            .to_string();
    }

    // Every UPDATE of usuario is refused by the server from now on.
    void refuse_user_updates() {
        // The trigger covers UPDATE alone: rows can still be inserted and read. Call it after any
        // update the test's own setup needs.
        db.exec(
            "CREATE TRIGGER usuario_bloqueado BEFORE UPDATE ON usuario FOR EACH ROW "
            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'actualizacion bloqueada'");
    }
};

// Old digests are compared as text, so the lower case of the hex is part of the contract, not a
// matter of style.
TEST(PasswordDigest, Sha256IsLowerCaseHex) {
    EXPECT_EQ(UserRepository::sha256_hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(UserRepository::sha256_hex(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // The password's UTF-8 bytes are digested, not a Latin-1 form.
    EXPECT_EQ(UserRepository::sha256_hex("contraseña"),
              "edf9cf90718610ee7de53c0dcc250739239044de9ba115bb0ca6026c3e4958a5");
}

// Two hashes of one password differ because each carries its own salt. Hashes can therefore be
// verified but not compared with each other, and later tests use an unchanged text as proof that
// no new hash was made.
TEST(PasswordHash, BcryptWithFreshSaltAndCost12) {
    const std::string a = UserRepository::_hash_password("clave-ñandú");
    const std::string b = UserRepository::_hash_password("clave-ñandú");
    // The prefix gives the scheme and the cost, 12, which means 2^12 = 4096 rounds.
    EXPECT_TRUE(a.starts_with("$2b$12$")) << a;
    // 7 characters of prefix, 22 of salt and 31 of checksum make 60.
    EXPECT_EQ(a.size(), 60u);
    EXPECT_NE(a, b);  // a new salt each time
}

// The stored text decides how a password is checked: bcrypt text is verified as bcrypt, a
// lower-case digest is compared with the password's own digest. Anything else must give false and
// not throw, since an exception would fail the test.
TEST_F(UserRepositoryTest, CheckPasswordCases) {
    const std::string bcrypt = UserRepository::_hash_password("correcta");
    const std::string digest = UserRepository::sha256_hex("correcta");
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::string password;
        bool expected;
    };
    // The damaged rows begin like real bcrypt: one has 4 characters after the 7 of the prefix, the
    // other keeps 40 of the 60. A check that looked at the prefix alone would go wrong on them.
    const std::vector<Case> cases = {
        {"bcrypt, right password", bcrypt, "correcta", true},
        {"bcrypt, wrong password", bcrypt, "incorrecta", false},
        {"bcrypt, prefix of password", bcrypt, "correct", false},
        {"legacy lower-case digest", digest, "correcta", true},
        {"legacy digest in upper case", upper(digest), "correcta", false},
        {"legacy digest, wrong password", digest, "otra", false},
        {"damaged bcrypt text", std::string("$2b$12$roto"), "correcta", false},
        {"bcrypt text cut short", bcrypt.substr(0, 40), "correcta", false},
        {"missing stored value", std::nullopt, "correcta", false},
        {"missing stored value, empty password", std::nullopt, "", false},
        {"empty stored value", std::string(), "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(users._check_password(c.password, c.stored), c.expected) << c.name;
    }
    // Without a user id nothing is migrated and nothing is logged.
    EXPECT_TRUE(log.lines().empty());
}

// A correct login is the one moment when the plain password is at hand, so the old digest is
// replaced then. The test follows one account through the login that migrates it, a second that
// must not, and a wrong password afterwards.
TEST_F(UserRepositoryTest, LegacyDigestMigratesToBcryptOnLogin) {
    const std::string digest = UserRepository::sha256_hex("viejaClave");
    const auto id = insert_user("cajero", digest, "Pedro", "pedro@tienda.com");

    const auto first = users.login("cajero", "viejaClave");
    ASSERT_TRUE(first.has_value());
    // The role name comes from the default rol_id 2 of insert_user.
    EXPECT_EQ(*first, (LoginRow{id, "Pedro", "Vendedor"}));

    const std::string migrated = stored_hash(id);
    EXPECT_TRUE(migrated.starts_with("$2")) << migrated;
    EXPECT_TRUE(log.contains(spdlog::level::info, "Usuario " + std::to_string(id) +
                                                      " migrado exitosamente a hashing Bcrypt."));

    // The next login goes through bcrypt and does not migrate again.
    log.clear();
    EXPECT_EQ(users.login("cajero", "viejaClave"), first);
    // Equal text proves that no second migration took place: hashing again would have drawn a new
    // salt and changed it.
    EXPECT_EQ(stored_hash(id), migrated);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(users.login("cajero", "otraClave").has_value());
}

// The digest is of the right password but in the wrong case, so the login fails. A failed login
// must not migrate: it would store a hash of a password that was not accepted.
TEST_F(UserRepositoryTest, UpperCaseDigestNeverMatchesAndStaysUntouched) {
    const std::string digest = upper(UserRepository::sha256_hex("viejaClave"));
    const auto id = insert_user("cajero", digest, "Pedro", "");
    EXPECT_FALSE(users.login("cajero", "viejaClave").has_value());
    EXPECT_EQ(stored_hash(id), digest);
    EXPECT_TRUE(log.lines().empty());
}

// Login itself only needs to read, so the trigger stops the migration and nothing else. The person
// still gets in, and the failure is left to the log.
TEST_F(UserRepositoryTest, FailedMigrationIsLoggedAndLoginStillSucceeds) {
    const std::string digest = UserRepository::sha256_hex("viejaClave");
    const auto id = insert_user("cajero", digest, "Pedro", "");
    refuse_user_updates();

    const auto row = users.login("cajero", "viejaClave");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->usuario_id, id);
    // The old digest is still in place, so the account keeps its working password.
    EXPECT_EQ(stored_hash(id), digest);
    // Only the start of the line is compared, as the rest is the server's own error text.
    EXPECT_TRUE(log.contains_fragment(
        spdlog::level::err, "Error migrando usuario " + std::to_string(id) + " a Bcrypt: "));
    EXPECT_TRUE(log.contains_fragment(spdlog::level::err, "actualizacion bloqueada"));
}

TEST_F(UserRepositoryTest, LoginTextMatchesNameOrEmailInAnyCase) {
    const std::string hash = UserRepository::_hash_password("s3creta");
    const auto id = insert_user("MariaG", hash, "María", "maria@tienda.com");
    // A second account with the same password: a login that picked the wrong row would show up as
    // a different id.
    insert_user("otro", UserRepository::_hash_password("s3creta"), "Otro", "otro@tienda.com");

    struct Case {
        const char* login;
        const char* password;
        bool found;
    };
    const std::vector<Case> cases = {
        {"MariaG", "s3creta", true},
        {"mariag", "s3creta", true},
        {"MARIAG", "s3creta", true},
        {"maria@tienda.com", "s3creta", true},
        {"Maria@Tienda.COM", "s3creta", true},
        {"Maria", "s3creta", false},   // a prefix is not the login name
        {"MariaG", "S3creta", false},  // the password is case-sensitive
        {"MariaG", "", false},
        {"nadie", "s3creta", false},
        {"", "s3creta", false},
    };
    for (const auto& c : cases) {
        const auto row = users.login(c.login, c.password);
        // Stops at the first wrong row of the table, with the pair that was typed in the message.
        ASSERT_EQ(row.has_value(), c.found) << c.login << " / " << c.password;
        if (row) {
            EXPECT_EQ(*row, (LoginRow{id, "María", "Vendedor"})) << c.login;
        }
    }
    // Wrong passwords left the hash as it was.
    EXPECT_EQ(stored_hash(id), hash);
}

TEST_F(UserRepositoryTest, EmptyLoginTextNeverMatchesAnAccountWithoutEmail) {
    // The only account with an empty e-mail, and its password is empty, too:
    // without the guard an empty login text would open it.
    db.exec("UPDATE usuario SET usuario_email = 'admin@tienda.com' WHERE usuario_id = 1");
    // An empty password is hashed like any other, so the password check alone would let this
    // account in.
    insert_user("sinCorreo", UserRepository::_hash_password(""), "Sin", "");
    EXPECT_FALSE(users.login("", "").has_value());
    // The same account opens by its name with the empty password, which shows that the refusal
    // above came from the empty login text.
    EXPECT_TRUE(users.login("sinCorreo", "").has_value());
}

// The password is right, so role 99 is the only reason for the refusal: an account whose role
// cannot be resolved is treated as not found.
TEST_F(UserRepositoryTest, AccountWithUnknownRoleIsNotFound) {
    insert_user("huerfano", UserRepository::_hash_password("clave"), "Huérfano", "", 99);
    EXPECT_FALSE(users.login("huerfano", "clave").has_value());
}

// Other tests count on this row as well: user 1 exists in a new database and holds the
// administrator's role.
TEST_F(UserRepositoryTest, SeededAdministratorLogsIn) {
    const auto row = users.login(TestDatabase::admin_login(), TestDatabase::admin_password());
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->usuario_id, 1);
    EXPECT_EQ(row->rol_nombre, "Administrador");
}

TEST_F(UserRepositoryTest, GetUsersSearchesNameLoginAndEmail) {
    // The password column holds a bare "x": nobody logs in here, so no bcrypt hash has to be
    // computed.
    insert_user("jperez", "x", "José", "jose@tienda.com");
    const auto ana = insert_user("ana_b", "x", "Ana", "ana@otro.net", 1);
    insert_user("luis", "x", "Luis", "100%luis@tienda.com");

    const auto all = users.get_users();
    // Three inserted here plus the seeded administrator.
    EXPECT_EQ(all.size(), 4u);  // admin included
    // Found by id, so the test does not depend on the order in which get_users returns its rows.
    const auto ana_row =
        std::find_if(all.begin(), all.end(), [&](const UserRow& r) { return r.usuario_id == ana; });
    ASSERT_NE(ana_row, all.end());
    EXPECT_EQ(*ana_row, (UserRow{ana, "ana_b", "Ana", "", "ana@otro.net", "Administrador"}));

    struct Case {
        const char* search;
        std::vector<std::string> logins;
    };
    // As a wildcard, "_" would match any text of at least one character and bring back every user;
    // taken literally it is found only in "ana_b". "%" is likewise found only in the e-mail of
    // luis.
    const std::vector<Case> cases = {
        {"jose", {"jperez"}},     // accents ignored
        {"JOSÉ", {"jperez"}},     // case ignored
        {"perez", {"jperez"}},    // login name
        {"otro.net", {"ana_b"}},  // e-mail
        {"tienda.com", {"jperez", "luis"}},
        {"_", {"ana_b"}},  // wildcards are literal
        {"%", {"luis"}},
        {"nadie", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const auto& r : users.get_users(c.search)) got.push_back(r.usuario_usuario);
        // Sorted before comparing, so the logins expected in the table above must be written in
        // alphabetical order.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.logins) << c.search;
    }
}

// The caller passes a role name and a plain password; the store turns them into a rol_id and a
// bcrypt hash. An unknown or empty role name is no error but falls back to 2, as "Gerente" does.
TEST_F(UserRepositoryTest, AddUserHashesAndResolvesRole) {
    struct Case {
        const char* login;
        const char* rol;
        int rol_id;
    };
    const std::vector<Case> cases = {
        {"admin2", "Administrador", 1},
        {"vende", "Vendedor", 2},
        {"raro", "Gerente", 2},  // unknown role name
        {"vacio", "", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(users.add_user(c.login, "pw-" + std::string(c.login), "Nombre", "Apellido",
                                 std::string(c.login) + "@x.com", c.rol),
                  (Result{true, "Usuario creado con éxito"}));
        // add_user returns no id, so the new row is found by its login name.
        const auto rows = db.query(
            "SELECT rol_id, caja_id, usuario_clave, usuario_apellido FROM usuario "
            "WHERE usuario_usuario = ?",
            {c.login});
        ASSERT_EQ(rows.size(), 1u) << c.login;
        EXPECT_EQ(rows[0][0].to_int(), c.rol_id) << c.login;
        // add_user takes no caja argument, yet the row ends up with 1.
        EXPECT_EQ(rows[0][1].to_int(), 1);
        EXPECT_TRUE(rows[0][2].to_string().starts_with("$2b$")) << c.login;
        EXPECT_EQ(rows[0][3].to_string(), "Apellido");
    }
    // Each account has a password built from its own login name, so one account's password must
    // not open another.
    EXPECT_TRUE(users.login("raro", "pw-raro").has_value());
    EXPECT_FALSE(users.login("raro", "pw-vende").has_value());
}

// An empty password means "keep the present one", not "set an empty one". Both forms are tried on
// the same account, and each is confirmed by a login as well as by the stored text.
TEST_F(UserRepositoryTest, UpdateUserKeepsOrReplacesPassword) {
    const std::string hash = UserRepository::_hash_password("original");
    const auto id = insert_user("vende", hash, "Vende", "v@x.com");

    EXPECT_EQ(users.update_user(id, "vende2", "", "Nuevo", "Apellido", "v2@x.com", "Administrador"),
              (Result{true, "Usuario actualizado con éxito"}));
    EXPECT_EQ(stored_hash(id), hash);
    const auto updated = users.get_users("vende2");
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0],
              (UserRow{id, "vende2", "Nuevo", "Apellido", "v2@x.com", "Administrador"}));
    EXPECT_TRUE(users.login("vende2", "original").has_value());

    // The account is an administrator by now; the unknown role name "Otro" takes it back to 2 and
    // does not leave the role as it was.
    EXPECT_EQ(users.update_user(id, "vende2", "cambiada", "Nuevo", "Apellido", "v2@x.com", "Otro"),
              (Result{true, "Usuario actualizado con éxito"}));
    const std::string replaced = stored_hash(id);
    EXPECT_NE(replaced, hash);
    EXPECT_TRUE(replaced.starts_with("$2b$"));
    EXPECT_EQ(db.scalar("SELECT rol_id FROM usuario WHERE usuario_id = ?", {id}).to_int(), 2);
    EXPECT_FALSE(users.login("vende2", "original").has_value());
    EXPECT_TRUE(users.login("vende2", "cambiada").has_value());
}

TEST_F(UserRepositoryTest, DeleteUserRemovesAnyUser) {
    const auto id = insert_user("temporal", "x", "Temp", "");
    EXPECT_EQ(users.delete_user(id), (Result{true, "Usuario eliminado"}));
    EXPECT_TRUE(db.query("SELECT 1 FROM usuario WHERE usuario_id = ?", {id}).empty());
    // The store does not protect user 1; callers do.
    EXPECT_EQ(users.delete_user(1), (Result{true, "Usuario eliminado"}));
    EXPECT_TRUE(db.query("SELECT 1 FROM usuario WHERE usuario_id = 1").empty());
}

// Edited or deleted after another till deleted it: not a success.
TEST_F(UserRepositoryTest, AnAccountThatIsGoneIsNotReportedAsChanged) {
    // The id was valid once, as it is for a till that still shows a list read earlier.
    const auto id = insert_user("temporal", "x", "Temp", "");
    ASSERT_TRUE(users.delete_user(id).ok);
    const Result none{false, "El usuario ya no existe"};
    EXPECT_EQ(users.delete_user(id), none);
    // Tried without and with a new password, since keeping and replacing the password must both
    // notice the missing row.
    EXPECT_EQ(users.update_user(id, "temporal", "", "Temp", "", "", "Vendedor"), none);
    EXPECT_EQ(users.update_user(id, "temporal", "nueva", "Temp", "", "", "Vendedor"), none);
    // The refused updates did not bring the row back.
    EXPECT_TRUE(db.query("SELECT 1 FROM usuario WHERE usuario_id = ?", {id}).empty());
    // An edit that changes no value is still a success.
    const UserRow admin = users.get_users().front();
    // The inserted user is gone, so the administrator is the only row left and front() must be
    // user 1.
    ASSERT_EQ(admin.usuario_id, 1);
    // MySQL and MariaDB by default count only rows whose values changed, so this update can affect
    // 0 rows just like one for a missing id. The store has to tell the two apart.
    EXPECT_EQ(users.update_user(1, admin.usuario_usuario, "", admin.usuario_nombre,
                                admin.usuario_apellido, admin.usuario_email, admin.rol_nombre),
              (Result{true, "Usuario actualizado con éxito"}));
}

TEST_F(UserRepositoryTest, RefusedWritesReportTheServerTextAndChangeNothing) {
    const std::string hash = UserRepository::_hash_password("original");
    const auto id = insert_user("vende", hash, "Vende", "v@x.com");
    refuse_user_updates();

    // Once keeping the password and once replacing it, so both forms of the update meet the
    // trigger.
    for (const std::string password : {"", "nueva"}) {
        // The login name and the other texts differ from the stored row, so a partial write would
        // be visible.
        const Result r = users.update_user(id, "cambiado", password, "X", "Y", "z@x.com", "");
        EXPECT_FALSE(r.ok) << password;
        EXPECT_NE(r.message.find("actualizacion bloqueada"), std::string::npos) << r.message;
    }
    EXPECT_EQ(stored_hash(id), hash);
    EXPECT_EQ(
        db.scalar("SELECT usuario_usuario FROM usuario WHERE usuario_id = ?", {id}).to_string(),
        "vende");

    // Created only now, because the account above had to be inserted first. The update trigger
    // stays in force beside it.
    db.exec(
        "CREATE TRIGGER usuario_sin_altas BEFORE INSERT ON usuario FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'alta bloqueada'");
    const Result added = users.add_user("nuevo", "pw", "N", "A", "n@x.com", "Vendedor");
    EXPECT_FALSE(added.ok);
    EXPECT_NE(added.message.find("alta bloqueada"), std::string::npos) << added.message;
    EXPECT_TRUE(db.query("SELECT 1 FROM usuario WHERE usuario_usuario = 'nuevo'").empty());

    db.exec(
        "CREATE TRIGGER usuario_sin_bajas BEFORE DELETE ON usuario FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'baja bloqueada'");
    const Result deleted = users.delete_user(id);
    EXPECT_FALSE(deleted.ok);
    EXPECT_NE(deleted.message.find("baja bloqueada"), std::string::npos) << deleted.message;
    // The row must still be there after the refusal, not merely be reported as kept.
    EXPECT_EQ(db.query("SELECT 1 FROM usuario WHERE usuario_id = ?", {id}).size(), 1u);
}

}  // namespace
}  // namespace pos
