/*
 * Checks logging in on a test database: who the current user is after a success or a refusal, and
 * which roles count as administrators. SetUp() adds a role and two users, then puts an AuthSystem
 * on top of a DatabaseManager; the tests call authenticate() and look at current_user() and
 * is_admin(). One AuthSystem serves a whole test, so each login builds on the state left by the
 * one before.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/auth.h"
#include "core/database_manager.h"
#include "core/repositories/user_repository.h"
#include "support/seed_rows.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

using test::LogCapture;
using test::MemoryCredentialStore;
using test::TestDatabase;

class AuthSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Rol 2, Vendedor, is already in the database; rol 3 is added here, ahead of the user who
        // holds it.
        test::seed_row(db, "rol", {{"rol_id", 3}, {"rol_nombre", "Super Admin"}});
        add("caja1", "Caja 1", 2);
        add("jefe", "Jefe", 3);
        manager = std::make_unique<DatabaseManager>(db.mysql_json(), log.logger(), data_dir.path(),
                                                    creds);
        auth = std::make_unique<AuthSystem>(*manager);
    }

    // The password is "pw-" plus the login and is stored as a hash only. The new id is kept in ids
    // for the comparisons.
    std::int64_t add(const std::string& login, const std::string& nombre, int rol_id) {
        const auto id =
            test::seed_row(db, "usuario",
                           {{"usuario_usuario", login},
                            {"usuario_clave", UserRepository::_hash_password("pw-" + login)},
                            {"usuario_nombre", nombre},
                            {"usuario_email", login + "@tienda.com"},
                            {"rol_id", rol_id},
                            {"caja_id", 1}});
        ids[login] = id;
        return id;
    }

    // The order of these members matters: they are destroyed from the last to the first, so auth
    // goes before the manager it uses, and the manager before the database, log and credentials it
    // was given.
    TestDatabase db;
    LogCapture log;
    MemoryCredentialStore creds;
    test::TempDir data_dir{"velmora-auth"};
    std::unique_ptr<DatabaseManager> manager;
    std::unique_ptr<AuthSystem> auth;
    std::map<std::string, std::int64_t> ids;
};

TEST_F(AuthSystemTest, SuccessSetsTheCurrentUser) {
    EXPECT_FALSE(auth->current_user().has_value());
    EXPECT_EQ(auth->authenticate("caja1", "pw-caja1"), (Result{true, "Cargando sistema..."}));
    EXPECT_EQ(auth->current_user(), (CurrentUser{ids["caja1"], "Caja 1", "Vendedor"}));

    // The e-mail works as login text; the new user replaces the previous one.
    EXPECT_TRUE(auth->authenticate("JEFE@tienda.com", "pw-jefe").ok);
    EXPECT_EQ(auth->current_user(), (CurrentUser{ids["jefe"], "Jefe", "Super Admin"}));
}

TEST_F(AuthSystemTest, FailureLeavesTheCurrentUserUnchanged) {
    const Result refused{false, "Usuario o contraseña incorrectos"};
    EXPECT_EQ(auth->authenticate("caja1", "mala"), refused);
    EXPECT_FALSE(auth->current_user().has_value());

    ASSERT_TRUE(auth->authenticate("caja1", "pw-caja1").ok);
    const auto before = auth->current_user();
    // A real user with another user's password, an unknown user, and empty fields all get the same
    // text, which does not tell what was wrong. The user already logged in stays.
    for (const auto& [user, password] : std::vector<std::pair<std::string, std::string>>{
             {"jefe", "pw-caja1"}, {"nadie", "pw-jefe"}, {"", ""}, {"jefe", ""}}) {
        EXPECT_EQ(auth->authenticate(user, password), refused) << user;
        EXPECT_EQ(auth->current_user(), before) << user;
    }
}

TEST_F(AuthSystemTest, IsAdminByRole) {
    EXPECT_FALSE(auth->is_admin());  // nobody logged in yet

    // Contains the word of the admin role in lower case, to show that a partial match gives no
    // rights.
    test::seed_row(db, "rol", {{"rol_id", 4}, {"rol_nombre", "administrador auxiliar"}});
    add("aux", "Aux", 4);
    struct Case {
        std::string login;
        std::string password;
        bool admin;
    };
    const std::vector<Case> cases = {
        {TestDatabase::admin_login(), TestDatabase::admin_password(), true},  // Administrador
        {"jefe", "pw-jefe", true},                                            // Super Admin
        {"caja1", "pw-caja1", false},                                         // Vendedor
        {"aux", "pw-aux", false},  // only the two exact role names count
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(auth->authenticate(c.login, c.password).ok) << c.login;
        EXPECT_EQ(auth->is_admin(), c.admin) << c.login << " " << auth->current_user()->rol;
    }
}

}  // namespace
}  // namespace pos
