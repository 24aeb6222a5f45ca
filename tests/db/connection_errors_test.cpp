// A failure of the link to the server reads as one Spanish sentence that
// names the server and says what to do; the driver's own text is kept for
// the log.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/database_manager.h"
#include "core/db/connection_errors.h"
#include "core/db/connection_pool.h"
#include "core/db/database_connection.h"
#include "core/db/driver_connection.h"
#include "core/db/schema.h"
#include "core/services/sale_service.h"
#include "support/exact_numbers.h"
#include "support/private_server.h"
#include "support/test_database.h"

namespace pos {
namespace {

// Calls the text functions directly, without a server, so codes that are hard to provoke can be
// checked too. Whole sentences are compared, so a change of wording or accent has to be made in
// both places.
TEST(ConnectionFailureText, EachFailureOfTheLinkNamesTheServerAndWhatToDo) {
    // Several codes share one sentence. Keeping each shared text in one constant makes the rows
    // that use it agree: 2002 and 2003 must read alike, and so must 2006, 2013 and 1927.
    const std::string unreachable =
        "No se pudo conectar con el servidor de base de datos 10.0.0.5:3307: compruebe que el "
        "servidor esté encendido y que este equipo tenga red, y vuelva a intentarlo";
    const std::string lost =
        "Se perdió la conexión con el servidor de base de datos 10.0.0.5:3307: compruebe que el "
        "servidor siga encendido y que la red funcione antes de repetir la operación";
    const std::string refused =
        "El servidor de base de datos 10.0.0.5:3307 rechazó el usuario o la contraseña: revise "
        "los datos de acceso en la configuración o avise al administrador del sistema";
    const std::string too_many =
        "El servidor de base de datos 10.0.0.5:3307 no admite más conexiones ahora: cierre el "
        "programa en las cajas que no se usen o espere un momento, y vuelva a intentarlo";
    struct Case {
        unsigned code;
        std::optional<std::string> expected;  // nothing: not the link's failure
    };
    const std::vector<Case> cases = {
        {2002, unreachable},
        {2003, unreachable},
        {2005,
         "No se encontró el servidor de base de datos 10.0.0.5:3307: revise el nombre del servidor "
         "en la configuración y la conexión a la red"},
        {2006, lost},
        {2013, lost},
        {1927, lost},
        {1053,
         "El servidor de base de datos 10.0.0.5:3307 se está apagando: espere a que vuelva a estar "
         "en marcha y vuelva a intentarlo"},
        {4031,
         "El servidor de base de datos 10.0.0.5:3307 cerró la conexión por inactividad: vuelva a "
         "intentarlo"},
        {1045, refused},
        {1698, refused},
        {1044,
         "El usuario no tiene permiso sobre la base de datos «ventas» en el servidor de base de "
         "datos 10.0.0.5:3307: pida al administrador del sistema que le dé acceso"},
        {1049,
         "No existe la base de datos «ventas» en el servidor de base de datos 10.0.0.5:3307: "
         "revise el nombre de la base de datos en la configuración o avise al administrador del "
         "sistema"},
        {1130,
         "El servidor de base de datos 10.0.0.5:3307 no admite conexiones desde este equipo: pida "
         "al administrador del sistema que lo autorice"},
        {1129,
         "El servidor de base de datos 10.0.0.5:3307 bloqueó este equipo por demasiadas conexiones "
         "fallidas: pida al administrador del sistema que lo desbloquee (FLUSH HOSTS)"},
        {1040, too_many},
        {1203, too_many},
        {1226, too_many},
        // The server's answers to a statement keep their own text.
        {1062, std::nullopt},
        {1064, std::nullopt},
        {1146, std::nullopt},
        {1205, std::nullopt},
        {1213, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The database name is passed for every code but shows up only in the sentences for 1044
        // and 1049. An empty optional tells the caller that the code is no link failure, as with
        // 1062, a duplicate key.
        EXPECT_EQ(connection_failure_text(c.code, "10.0.0.5:3307", "ventas"), c.expected);
    }
    // A stall is described by its waiting time and has no code to look up. The 15 passed in comes
    // back as "15 s sin respuesta".
    EXPECT_EQ(server_stalled_message(15, "10.0.0.5:3307"),
              "El servidor de base de datos 10.0.0.5:3307 no responde (15 s sin respuesta): "
              "espere un momento y vuelva a intentarlo; si sigue así, compruebe el servidor");
}

// The same failures met on the test server: what() is the sentence, the
// driver's text is in detail() and in the log line.
TEST(ConnectionFailureOnTheServer, ReadsAsTheSentenceAndKeepsTheDriverText) {
    // No schema is needed: the cases only open connections and run statements that touch no table.
    test::TestDatabase db(/*with_schema=*/false);
    const ConnectionSettings good = db.settings();
    test::ScopedAccount limited("clave-limitada", db.name());
    // The limit is raised for this one account through an admin connection, so the other cases,
    // which use the normal settings, are not affected by it.
    MySQLCursor(*test::admin_connection())
        .execute("ALTER USER " + limited.account() + " WITH MAX_USER_CONNECTIONS 1");
    ConnectionSettings limited_settings = good;
    limited_settings.user = limited.user();
    limited_settings.password = limited.password();
    // Must stay alive until the loop below is done. It takes up the single connection the account
    // may have, so the next open by the same user gets 1226; without it that open would succeed
    // and the case would fail.
    auto the_only_one = open_connection(limited_settings);

    struct Case {
        const char* what;
        std::function<void()> fail;
        unsigned code;
        // Kept per case because the closed port changes the address: that message must name port
        // 1, not the port of the working server.
        std::string server;
        const char* driver_words;  // empty: the server's own words vary
    };
    const std::string here = server_address(good);
    // Copies the working settings and changes one thing, so each case built from it has a single
    // cause of failure.
    const auto with = [&](auto change) {
        ConnectionSettings s = good;
        change(s);
        return s;
    };
    const ConnectionSettings wrong_password =
        with([](ConnectionSettings& s) { s.password = "no-es-la-clave"; });
    const ConnectionSettings closed_port = with([](ConnectionSettings& s) { s.port = 1; });
    const ConnectionSettings absent_db =
        with([&](ConnectionSettings& s) { s.database = good.database + "_ausente"; });
    // The lambdas capture by reference and run later, inside the loop. What they refer to is
    // declared above the table and so outlives them.
    const std::vector<Case> cases = {
        {"wrong password", [&] { open_connection(wrong_password); }, 1045, here, "Access denied"},
        {"wrong password, pool", [&] { ConnectionPool pool(wrong_password); }, 1045, here,
         "Access denied"},
        {"nothing listening", [&] { open_connection(closed_port); }, 2002,
         server_address(closed_port), "Can't connect"},
        {"unknown database", [&] { open_connection(absent_db); }, 1049, here, "Unknown database"},
        {"too many connections", [&] { open_connection(limited_settings); }, 1226, here,
         "max_user_connections"},
        {"killed while idle",
         [&] {
             // The link is cut from the server's side by a second connection, using this one's
             // thread id. The opening succeeds and the KILL goes unnoticed here; it is the SELECT
             // that meets the cut and throws.
             auto conn = open_connection(good);
             MySQLCursor(*test::admin_connection())
                 .execute("KILL CONNECTION " + std::to_string(conn->thread_id()));
             MySQLCursor(*conn).execute("SELECT 1");
         },
         2013, here, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.fail();
            ADD_FAILURE() << "no failure";
        } catch (const DbError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.server), std::string::npos) << message;
            // An empty string is found at position 0 of every text, so the check for absence would
            // fail for the killed connection and is skipped. The search in detail() below passes
            // for the same reason.
            if (*c.driver_words != '\0') {
                EXPECT_EQ(message.find(c.driver_words), std::string::npos) << message;
            }
            EXPECT_FALSE(e.detail().empty());
            EXPECT_NE(e.detail().find(c.driver_words), std::string::npos) << e.detail();
            EXPECT_NE(error_for_log(e).find(e.detail()), std::string::npos) << error_for_log(e);
            // The sentence is built from the code that arrived, not from the one in the table. If
            // the killed connection reports 2006 instead of 2013, the comparison still uses the
            // right text. Only the 1049 case has to name the absent database.
            const auto expected = connection_failure_text(
                e.code(), c.server, c.code == 1049 ? absent_db.database : good.database);
            // The optional is dereferenced on the next line, so an empty one has to stop the test
            // here; the remaining cases are then not run.
            ASSERT_TRUE(expected) << "code " << e.code();
            EXPECT_EQ(message, *expected);
            // The cut link may be told as lost or gone: either is that failure.
            if (c.code != 2013 && c.code != 2002) {
                EXPECT_EQ(e.code(), c.code);
            }
        }
    }
}

// A sale rung after the server stopped: the cashier reads the sentence that
// names the server, the driver's "Can't connect" goes to the log.
TEST(StoppedServer, ASaleTellsTheCashierInSpanish) {
    // Held by pointer so that the server can be stopped halfway while the manager, the log and the
    // settings live on.
    auto server = std::make_unique<test::PrivateServer>();
    // A copy held by value: the address and the database name are still needed for the expected
    // text once the server object is gone.
    const ConnectionSettings settings = server->settings("velmora_parada");
    test::LogCapture log;
    test::MemoryCredentialStore creds;
    test::FixedClock clock;
    DatabaseManager manager(test::mysql_json(settings), log.logger(),
                            std::filesystem::temp_directory_path(), creds, clock);
    // Schema and product must be created while the server runs; the sale is meant to fail on the
    // connection and on nothing else.
    manager.create_schema({test::TestDatabase::admin_login(), test::TestDatabase::admin_password()},
                          "Tienda");
    ASSERT_TRUE(
        manager.add_product("P-1", "Pan", Value(1), Value::decimal("2.50"), Value(10), "Unidad")
            .ok);
    SaleRecord sale;
    sale.usuario_id = 1;
    sale.total = Value::decimal("2.50");
    // The product's id is read from the database here, before the stop. If the product were
    // missing, at(0) would throw and end the test before the sale is tried.
    sale.items = {SaleItem{manager.get_products_by_code("P-1").at(0).id, "Pan", test::qty("1"),
                           test::usd("2.50")}};

    server.reset();  // stopped, its port closed
    // The failure has to come back as a Result, not as an exception, because the message in it is
    // what the cashier reads.
    const Result r = manager.process_sale(sale);
    // Codes 2002 and 2003 give the same sentence, so it does not matter which one the driver
    // reports. The text for a lost connection, as for 2006 or 2013, would not match: the manager
    // has to report that it could not connect.
    EXPECT_EQ(r, (Result{false, *connection_failure_text(2003, server_address(settings),
                                                         settings.database)}))
        << r.message;
    EXPECT_TRUE(log.contains_fragment(spdlog::level::err, "Can't connect"));
}

}  // namespace
}  // namespace pos
