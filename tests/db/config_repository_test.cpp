/*
 * Checks how the company settings, the daily dollar rate and the payment methods are stored,
 * validated and cached. Most tests write through ConfigRepository and then read the tables
 * directly, because a read through the repository may be answered from the cache. Changes from
 * another till are imitated by plain SQL, and time passes only when a test moves the fixture's
 * clock. Some settings reach beyond their own row: the company e-mail and the administrator
 * password change user 1, and the remote database password goes to a credential store. The last
 * tests write several keys in one call, which must succeed or fail as a whole.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/base/cache.h"
#include "core/base/credentials.h"
#include "core/db/connection_pool.h"
#include "core/repositories/config_repository.h"
#include "core/repositories/user_repository.h"
#include "support/exact_numbers.h"
#include "support/seed_rows.h"
#include "support/test_database.h"

namespace pos {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;
using test::MemoryCredentialStore;
using test::rate;
using test::TestDatabase;

// config is built from the pool, the cache and the credential store, so those members have to stay
// declared above it. users has no cache and serves to prove that a login really works after a
// change.
class ConfigRepositoryTest : public ::testing::Test {
  protected:
    TestDatabase db;
    ConnectionPool pool{db.settings()};
    LogCapture log;
    // The cache's clock moves only when a test says so.
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    // The lambda reads now through this on every call, so raising now in a test ages the entries
    // at once, without any waiting.
    SimpleCache cache{600, [this] { return now; }};
    MemoryCredentialStore creds;
    ConfigRepository config{pool, log.logger(), &cache, creds};
    UserRepository users{pool, log.logger()};

    // Reads the settings row directly and so shows what is stored, even while the repository still
    // holds an older copy.
    std::string column(const std::string& name) {
        return db.scalar("SELECT `" + name + "` FROM empresa_config WHERE empresa_config_id = 1")
            .to_string();
    }
    // User 1 is the account that the company e-mail and admin_password act on.
    std::string user1(const char* col) {
        return db.scalar(std::string("SELECT ") + col + " FROM usuario WHERE usuario_id = 1")
            .to_string();
    }
    // Lets a test see whether a refused rate left a row behind.
    std::int64_t rate_rows() { return db.scalar("SELECT COUNT(*) FROM tasa_dia").to_int(); }
};

TEST_F(ConfigRepositoryTest, EveryPlainKeyIsAColumnThatRoundTrips) {
    for (const auto& key : ConfigRepository::config_keys()) {
        // These two keys are accepted, but their values do not stay in the settings row; each has
        // tests of its own below.
        if (key == "admin_password" || key == "db_pass") continue;
        // The value has to suit the column: 1 for the switches, a decimal for the percentage, and
        // text for the rest. Each text contains its key, so a value written to the wrong column
        // would be noticed.
        const bool flag = key.starts_with("mod_") || key == "setup_completado" ||
                          key == "db_sync_enabled" || key == "igtf_activo";
        const Value value = flag                       ? Value(1)
                            : key == "igtf_porcentaje" ? Value::decimal("4.50")
                                                       : Value("v-" + key);
        EXPECT_EQ(config.update_config(key, value), (Result{true, "Parámetro actualizado"})) << key;
        // Read after each single update, so this also shows that the update dropped the copy
        // cached by the previous round.
        const RowRecord cfg = config.get_config();
        ASSERT_TRUE(cfg.contains(key)) << key;
        EXPECT_EQ(cfg.at(key).to_string(), value.to_string()) << key;
    }
    // A key added to the list changes this count, which is a reminder to decide above what kind of
    // value it takes.
    EXPECT_EQ(ConfigRepository::config_keys().size(), 20u);
}

// The IGTF is off until turned on, at the percentage the settings give;
// a percentage that is no number is refused and the old one stays.
TEST_F(ConfigRepositoryTest, IgtfIsOffUntilTurnedOnAtItsPercentage) {
    EXPECT_EQ(config.igtf(), Percent{});
    ASSERT_TRUE(config.update_config("igtf_activo", 1).ok);
    // Percentages are held in hundredths, so 300 is 3.00 %. This is the value already in the
    // settings row, as the test has set only the switch so far.
    EXPECT_EQ(config.igtf(), Percent::from_hundredths(300));
    ASSERT_TRUE(config.update_config("igtf_porcentaje", "2.5").ok);
    EXPECT_EQ(config.igtf(), Percent::from_hundredths(250));
    // One text that is no number and one value on each side of the range from 0 to 100.
    for (const char* bad : {"tres", "-1", "101"}) {
        EXPECT_EQ(config.update_config("igtf_porcentaje", bad),
                  (Result{false, "Porcentaje de IGTF no válido: escriba un número entre 0 y 100"}))
            << bad;
    }
    EXPECT_EQ(config.igtf(), Percent::from_hundredths(250));
    ASSERT_TRUE(config.update_config("igtf_activo", 0).ok);
    // Switched off, the result is zero even though 2.5 is still stored; callers need not look at
    // the switch themselves.
    EXPECT_EQ(config.igtf(), Percent{});
}

TEST_F(ConfigRepositoryTest, ConfigIsCachedUntilChangedOrExpired) {
    EXPECT_EQ(config.get_config().at("empresa_nombre").to_string(), "POS");

    // Another till changes the row: this one keeps its cached copy for 1800 s.
    db.exec("UPDATE empresa_config SET empresa_nombre = 'Otra Caja' WHERE empresa_config_id = 1");
    // One second before the end of the entry's life the old name is still expected. At exactly
    // 1800 s the entry counts as expired, so the limit itself is already too old.
    now += 1799s;
    EXPECT_EQ(config.get_config().at("empresa_nombre").to_string(), "POS");
    now += 1s;
    EXPECT_EQ(config.get_config().at("empresa_nombre").to_string(), "Otra Caja");

    // A change through the store is read back at once.
    EXPECT_TRUE(config.update_config("empresa_nombre", "Bodega Central").ok);
    EXPECT_EQ(config.get_config().at("empresa_nombre").to_string(), "Bodega Central");
    EXPECT_EQ(column("empresa_nombre"), "Bodega Central");
}

TEST_F(ConfigRepositoryTest, UnknownKeyIsRejectedButDropsTheCache) {
    // This read fills the cache; without it the last check of the test would prove nothing.
    EXPECT_EQ(config.get_config().at("empresa_nombre").to_string(), "POS");
    db.exec("UPDATE empresa_config SET empresa_nombre = 'Cambiado' WHERE empresa_config_id = 1");

    // Keys must match the list exactly. The first is a real column but no setting, the second
    // belongs to the user table, and the third differs only in case. The last two begin with a
    // valid name, so comparing just the start of a key would not be enough.
    const std::vector<std::string> bad_keys = {
        "empresa_config_id",
        "usuario_clave",
        "EMPRESA_NOMBRE",
        "",
        "empresa_nombre` = 'x', empresa_rif",
        "empresa_nombre = empresa_rif; --",
    };
    for (const auto& key : bad_keys) {
        EXPECT_EQ(config.update_config(key, "hackeado"), (Result{false, "Campo no válido"})) << key;
    }
    // The name written by the SQL above is still there, so none of the rejected calls touched the
    // row.
    EXPECT_EQ(column("empresa_nombre"), "Cambiado");
    EXPECT_EQ(column("empresa_rif"), "");
    // The rejected call dropped the cached copy all the same.
    EXPECT_EQ(config.get_config().at("empresa_nombre").to_string(), "Cambiado");
}

TEST_F(ConfigRepositoryTest, MissingRowGivesPosAndChangesNothing) {
    db.exec("DELETE FROM empresa_config");
    // Without a settings row the result holds just the default name. Other keys are absent, and
    // code that uses at() on them would throw.
    EXPECT_EQ(config.get_config(), RowRecord({{"empresa_nombre", Value("POS")}}));

    const std::string login_before = user1("usuario_usuario");
    // The update reports success although there is no row to change. The e-mail must not become
    // user 1's login in that case, and no settings row may be created.
    EXPECT_EQ(config.update_config("empresa_email", "dueno@tienda.com"),
              (Result{true, "Parámetro actualizado"}));
    EXPECT_EQ(user1("usuario_usuario"), login_before);
    EXPECT_EQ(user1("usuario_email"), "");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM empresa_config").to_int(), 0);
}

TEST_F(ConfigRepositoryTest, AdminPassword) {
    const std::string before = user1("usuario_clave");
    // An empty password means "leave it as it is": the call succeeds and the stored hash stays the
    // same.
    EXPECT_EQ(config.update_config("admin_password", ""),
              (Result{true, "Contraseña administrativa actualizada"}));
    EXPECT_EQ(user1("usuario_clave"), before);

    EXPECT_EQ(config.update_config("admin_password", "Nueva-Clave-9"),
              (Result{true, "Contraseña administrativa actualizada"}));
    // "$2b$" is the prefix of a bcrypt hash, so the password itself is not what gets stored.
    EXPECT_TRUE(user1("usuario_clave").starts_with("$2b$"));
    EXPECT_TRUE(users.login(TestDatabase::admin_login(), "Nueva-Clave-9").has_value());
    // The new password replaces the old one; the two are not valid side by side.
    EXPECT_FALSE(users.login(TestDatabase::admin_login(), TestDatabase::admin_password()));
    // Not a column: nothing of it reaches the configuration row.
    EXPECT_FALSE(config.get_config().contains("admin_password"));
}

TEST_F(ConfigRepositoryTest, CompanyEmailBecomesUser1Login) {
    EXPECT_EQ(config.update_config("empresa_email", ""), (Result{true, "Parámetro actualizado"}));
    EXPECT_EQ(column("empresa_email"), "");
    EXPECT_EQ(user1("usuario_usuario"), TestDatabase::admin_login());

    // Puts an address in the row first, so that storing an empty value is a real change and not a
    // repeat of what was there.
    db.exec("UPDATE empresa_config SET empresa_email = 'antes@x.com'");
    EXPECT_TRUE(config.update_config("empresa_email", "").ok);
    EXPECT_EQ(column("empresa_email"), "");  // the empty value is stored
    // Clearing the company e-mail does not clear the login; otherwise user 1 would have no name to
    // log in with.
    EXPECT_EQ(user1("usuario_usuario"), TestDatabase::admin_login());
    EXPECT_EQ(user1("usuario_email"), "");

    EXPECT_EQ(config.update_config("empresa_email", "dueno@tienda.com"),
              (Result{true, "Parámetro actualizado"}));
    EXPECT_EQ(column("empresa_email"), "dueno@tienda.com");
    EXPECT_EQ(user1("usuario_usuario"), "dueno@tienda.com");
    EXPECT_EQ(user1("usuario_email"), "dueno@tienda.com");
    // The address was saved in lower case and is typed partly in capitals here, so the login must
    // ignore case.
    const auto row = users.login("DUENO@tienda.com", TestDatabase::admin_password());
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->usuario_id, 1);
    // The earlier login name stops working as soon as the address takes its place.
    EXPECT_FALSE(users.login(TestDatabase::admin_login(), TestDatabase::admin_password()));
}

TEST_F(ConfigRepositoryTest, RemotePasswordLivesInTheCredentialStore) {
    // Older data: the password in clear in the table, nothing in the store.
    db.exec("UPDATE empresa_config SET db_pass = 'legado' WHERE empresa_config_id = 1");
    // With nothing in the store, the value in the table is used, so an installation with older
    // data keeps working until the password is next saved.
    EXPECT_EQ(config.get_config().at("db_pass").to_string(), "legado");

    EXPECT_EQ(config.update_config("db_pass", "s3creto"), (Result{true, "Parámetro actualizado"}));
    // Saving moves the password: the store receives it and the column is emptied, which leaves no
    // second copy in the table.
    EXPECT_EQ(creds.entries.at(credential_entries::REMOTE_DB_PASS), "s3creto");
    EXPECT_EQ(column("db_pass"), "");
    EXPECT_EQ(config.get_config().at("db_pass").to_string(), "s3creto");

    // A value that shows up in the table later never wins over the store.
    db.exec("UPDATE empresa_config SET db_pass = 'intruso' WHERE empresa_config_id = 1");
    // Lets the cached settings expire. Without this step the old copy would answer and the new
    // table value would not be considered at all.
    now += 1800s;
    EXPECT_EQ(config.get_config().at("db_pass").to_string(), "s3creto");
}

TEST_F(ConfigRepositoryTest, RemotePasswordNotSavedWhenTheStoreFails) {
    db.exec("UPDATE empresa_config SET db_pass = 'legado' WHERE empresa_config_id = 1");
    // Makes the credential store refuse to save.
    creds.available = false;
    EXPECT_EQ(config.update_config("db_pass", "s3creto"),
              (Result{false, "No se pudo guardar la contraseña en el almacén de credenciales"}));
    // The old value may be cleared only once the store has accepted the new one. Here the column
    // keeps "legado" and reads still return it, so no password is lost.
    EXPECT_EQ(column("db_pass"), "legado");
    EXPECT_TRUE(creds.entries.empty());
    EXPECT_EQ(config.get_config().at("db_pass").to_string(), "legado");
}

TEST_F(ConfigRepositoryTest, EmptyRateTableGivesOne) {
    db.exec("DELETE FROM tasa_dia");
    // The neutral rate of 1 stands in when no rate has been recorded, so amounts converted with it
    // keep their value.
    EXPECT_EQ(config.get_tasa_dolar(), rate("1"));
}

TEST_F(ConfigRepositoryTest, RateIsRoundedHalfAwayFromZeroWhileTheTableKeepsItsDecimals) {
    // stored is the rate passed in, in_table the text found in the column, and read what
    // get_tasa_dolar returns afterwards.
    struct Case {
        const char* stored;
        const char* in_table;
        const char* read;
    };
    // The table keeps eight decimals and reading rounds to two. The last case needs rounding in a
    // single step: going through three decimals would turn .99499999 into .995 and then into the
    // next whole number, instead of .99.
    const std::vector<Case> cases = {
        {"36.456", "36.45600000", "36.46"},
        {"36.455", "36.45500000", "36.46"},  // the decimal half, not the binary one
        {"36.454", "36.45400000", "36.45"},
        {"0.005", "0.00500000", "0.01"},
        {"1234.56789123", "1234.56789123", "1234.57"},
        {"9999999999.99499999", "9999999999.99499999", "9999999999.99"},  // ten whole digits
    };
    for (const auto& c : cases) {
        // Every update adds a row, and the newest one is the current rate, which is why the query
        // below sorts by id from the highest down.
        EXPECT_EQ(config.update_tasa_dolar(rate(c.stored)), (Result{true, "Ok"})) << c.stored;
        EXPECT_EQ(db.scalar("SELECT tasa FROM tasa_dia ORDER BY id DESC LIMIT 1").to_string(),
                  c.in_table);
        // Read right after storing, well within the 300 s of the cache entry.
        EXPECT_EQ(config.get_tasa_dolar(), rate(c.read)) << c.stored;
    }
}

TEST_F(ConfigRepositoryTest, InvalidRatesAreRefused) {
    const auto rows = rate_rows();
    // A rate that is not a finite number cannot be made (Rate::from_double refuses it).
    for (const Rate bad : {Rate{}, rate("-36.5"), rate("0.000000004")}) {
        EXPECT_EQ(config.update_tasa_dolar(bad), (Result{false, "Tasa inválida"}))
            << bad.to_string();
    }
    EXPECT_EQ(rate_rows(), rows);
}

TEST_F(ConfigRepositoryTest, RateFromAnotherTillIsSeenWhenTheCacheEntryExpires) {
    ASSERT_TRUE(config.update_tasa_dolar(rate("36.5")).ok);
    // This read places 36.5 in the cache; the new row inserted next therefore stays unseen for 300
    // s.
    EXPECT_EQ(config.get_tasa_dolar(), rate("36.5"));

    test::seed_row(db, "tasa_dia", {{"tasa", Value::decimal("40.125")}});
    now += 299s;
    EXPECT_EQ(config.get_tasa_dolar(), rate("36.5"));
    now += 1s;
    // At exactly 300 s the table is read again, and 40.125 is rounded to 40.13.
    EXPECT_EQ(config.get_tasa_dolar(), rate("40.13"));
}

TEST_F(ConfigRepositoryTest, CachedZeroRateCountsAsAbsent) {
    ASSERT_TRUE(config.update_tasa_dolar(rate("50")).ok);
    // Replaces the entry with a zero that has not expired. The repository must fall back to the
    // table and return 50, since a rate of zero is never a valid answer.
    cache.set("tasa_dolar", Rate{}, 300);
    EXPECT_EQ(config.get_tasa_dolar(), rate("50"));
    // The same rule for the settings: an empty record in the cache is not taken as an answer, and
    // the row is read again.
    cache.set("empresa_config", RowRecord(), 1800);
    EXPECT_EQ(config.get_config().at("empresa_nombre").to_string(), "POS");
}

TEST_F(ConfigRepositoryTest, WithoutACacheEveryReadGoesToTheDatabase) {
    // A null cache pointer is allowed and means no caching. The clock is not moved in this test,
    // so the changes show up because each read goes to the table.
    ConfigRepository uncached{pool, log.logger(), nullptr, creds};
    ASSERT_TRUE(uncached.update_tasa_dolar(rate("10")).ok);
    EXPECT_EQ(uncached.get_tasa_dolar(), rate("10"));
    test::seed_row(db, "tasa_dia", {{"tasa", 11}});
    EXPECT_EQ(uncached.get_tasa_dolar(), rate("11"));
    EXPECT_EQ(uncached.get_config().at("empresa_nombre").to_string(), "POS");
    db.exec("UPDATE empresa_config SET empresa_nombre = 'Directo'");
    EXPECT_EQ(uncached.get_config().at("empresa_nombre").to_string(), "Directo");
}

TEST_F(ConfigRepositoryTest, RateHistoryNewestFirst) {
    // Removes the rates already present, so that the counts below include only the four added
    // here.
    db.exec("DELETE FROM tasa_dia");
    for (const char* t : {"35.1", "35.2", "35.3", "35.4"})
        ASSERT_TRUE(config.update_tasa_dolar(rate(t)).ok);
    const auto history = config.get_tasa_historial(3);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].second, rate("35.4"));
    EXPECT_EQ(history[1].second, rate("35.3"));
    EXPECT_EQ(history[2].second, rate("35.2"));
    // The first member of each pair also falls from one entry to the next, which confirms the
    // order independently of the rates.
    EXPECT_GT(history[0].first, history[1].first);
    EXPECT_EQ(config.get_tasa_historial().size(), 4u);
    // A limit of 0 gives an empty list and does not mean "no limit".
    EXPECT_TRUE(config.get_tasa_historial(0).empty());
}

TEST_F(ConfigRepositoryTest, PaymentMethodsOnlyActiveFilter) {
    // Switches off one of the five methods directly. The row then shows "Inactivo", so the text in
    // estado is derived from this flag.
    db.exec("UPDATE metodo_pago SET metodo_pago_activo = 0 WHERE metodo_pago_id = 3");
    const auto all = config.get_metodos_pago();
    ASSERT_EQ(all.size(), 5u);
    const auto transfer = std::find_if(
        all.begin(), all.end(), [](const MetodoPagoRow& r) { return r.metodo_pago_id == 3; });
    ASSERT_NE(transfer, all.end());
    EXPECT_EQ(*transfer, (MetodoPagoRow{3, "Transferencia", 1, "Inactivo", "Bs", 0}));

    const auto active = config.get_metodos_pago(true);
    EXPECT_EQ(active.size(), 4u);
    for (const auto& m : active) {
        EXPECT_NE(m.metodo_pago_id, 3);
        EXPECT_EQ(m.estado, "Activo");
    }
}

TEST_F(ConfigRepositoryTest, PaymentMethodCrud) {
    EXPECT_EQ(config.add_metodo_pago("Zelle", 1, "Inactivo"),
              (Result{true, "Método de pago agregado"}));
    // add_metodo_pago returns only a Result, so the new id has to be looked up by name.
    const auto id = db.scalar(
                          "SELECT metodo_pago_id FROM metodo_pago WHERE metodo_pago_nombre = "
                          "'Zelle'")
                        .to_int();
    // Reads the whole list again on each call, so it always shows the current state, and returns
    // nullopt once the method has been deleted.
    auto find = [&](std::int64_t wanted) -> std::optional<MetodoPagoRow> {
        for (const auto& m : config.get_metodos_pago())
            if (m.metodo_pago_id == wanted) return m;
        return std::nullopt;
    };
    // Currency and cash flag were not given, so a new method starts with USD and 0.
    EXPECT_EQ(find(id), (MetodoPagoRow{id, "Zelle", 1, "Inactivo", "USD", 0}));

    EXPECT_EQ(config.update_metodo_pago(id, "Zelle USD", 0, "Activo"),
              (Result{true, "Método de pago actualizado"}));
    EXPECT_EQ(find(id), (MetodoPagoRow{id, "Zelle USD", 0, "Activo", "USD", 0}));
    // Currency and cash flag change only when given; the tender sees it at once.
    ASSERT_TRUE(config.update_metodo_pago(id, "Billetes Bs", 0, "Activo", "Bs", 1).ok);
    EXPECT_EQ(find(id), (MetodoPagoRow{id, "Billetes Bs", 0, "Activo", "Bs", 1}));
    ASSERT_TRUE(config.update_metodo_pago(id, "Billetes", 0, "Activo").ok);
    EXPECT_EQ(find(id), (MetodoPagoRow{id, "Billetes", 0, "Activo", "Bs", 1}));
    // The same method in the form used for taking payments: here the currency is an enum value and
    // the flags are booleans, and both must reflect the update just made.
    const auto methods = config.payment_methods();
    EXPECT_NE(std::find(methods.begin(), methods.end(),
                        PaymentMethod{id, "Billetes", false, true, Currency::bs, true}),
              methods.end());
    EXPECT_EQ(config.update_metodo_pago(id, "Billetes", 0, "Activo", "EUR"),
              (Result{false, "Moneda no válida: elija USD o Bs"}));
    EXPECT_EQ(config.add_metodo_pago("Euros", 0, "Activo", "€"),
              (Result{false, "Moneda no válida: elija USD o Bs"}));

    EXPECT_EQ(config.delete_metodo_pago(id), (Result{true, "Método de pago eliminado"}));
    EXPECT_FALSE(find(id).has_value());
    // The id no longer exists, so a second delete and an update both have to report failure and
    // not pass as changes to zero rows.
    EXPECT_FALSE(config.delete_metodo_pago(id).ok);
    EXPECT_FALSE(config.update_metodo_pago(id, "Fantasma", 0, "Activo").ok);
}

TEST_F(ConfigRepositoryTest, PaymentMethodValidation) {
    const auto before = config.get_metodos_pago();
    struct Case {
        const char* nombre;
        const char* estado;
        const char* message;
    };
    // A name made of spaces counts as missing. The state must be written exactly, so "activo" in
    // lower case is refused.
    const std::vector<Case> cases = {
        {"", "Activo", "El nombre del método de pago es obligatorio"},
        {"   ", "Activo", "El nombre del método de pago es obligatorio"},
        {"Cripto", "activo", "Estado no válido"},
        {"Cripto", "", "Estado no válido"},
        {"Cripto", "Borrado", "Estado no válido"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(config.add_metodo_pago(c.nombre, 0, c.estado), (Result{false, c.message}))
            << c.nombre << "/" << c.estado;
        // Adding and updating share the same rules and messages. The update aims at the existing
        // method 1, which must come out unchanged.
        EXPECT_EQ(config.update_metodo_pago(1, c.nombre, 0, c.estado), (Result{false, c.message}))
            << c.nombre << "/" << c.estado;
    }
    EXPECT_EQ(config.get_metodos_pago(), before);
}

// --- several keys at once -----------------------------------------------------

// What the first-run wizard writes, in its order.
std::vector<ConfigValue> wizard_values(const std::string& nombre, const std::string& email,
                                       const std::string& password) {
    // The order matters to the tests below: the name is written before the e-mail and the
    // password, so a failure at either one comes after a value that has to be undone.
    return {{"empresa_nombre", Value(nombre)},   {"empresa_rif", Value("J-1234")},
            {"empresa_telefono", Value("0212")}, {"empresa_email", Value(email)},
            {"empresa_direccion", Value("Av")},  {"admin_password", Value(password)},
            {"mod_licoreria", Value(0)},         {"mod_panaderia", Value(1)},
            {"mod_restaurante", Value(1)},       {"setup_completado", Value(1)}};
}

TEST_F(ConfigRepositoryTest, ManyKeysAreWrittenTogetherWithUser1sLoginAndPassword) {
    // Fills the cache, so the read after the update can show that the old copy was dropped.
    EXPECT_EQ(config.get_config().at("empresa_nombre").to_string(), "POS");  // cached now
    EXPECT_EQ(config.update_config_many(wizard_values("Bodega Sol", "sol@x.com", "Clave-9")),
              (Result{true, "Parámetros actualizados"}));
    const RowRecord cfg = config.get_config();  // the cached copy was dropped
    EXPECT_EQ(cfg.at("empresa_nombre").to_string(), "Bodega Sol");
    EXPECT_EQ(cfg.at("empresa_direccion").to_string(), "Av");
    EXPECT_EQ(cfg.at("mod_licoreria").to_int(), 0);
    EXPECT_EQ(cfg.at("mod_restaurante").to_int(), 1);
    EXPECT_EQ(cfg.at("setup_completado").to_int(), 1);
    EXPECT_EQ(user1("usuario_usuario"), "sol@x.com");
    EXPECT_TRUE(users.login("sol@x.com", "Clave-9").has_value());
    EXPECT_FALSE(users.login("sol@x.com", TestDatabase::admin_password()).has_value());

    // An empty password and an empty e-mail leave user 1 as it is.
    const std::string hash = user1("usuario_clave");
    // The e-mail column is emptied, while the login keeps the earlier address; single updates
    // follow the same rule.
    EXPECT_TRUE(config.update_config_many(wizard_values("Bodega Luna", "", "")).ok);
    EXPECT_EQ(user1("usuario_clave"), hash);
    EXPECT_EQ(user1("usuario_usuario"), "sol@x.com");
    EXPECT_EQ(column("empresa_email"), "");
    EXPECT_EQ(column("empresa_nombre"), "Bodega Luna");
}

TEST_F(ConfigRepositoryTest, OneRefusedKeyLeavesEveryKeyAsItWas) {
    // Makes the database refuse any update of the user table. That gives a failure in the middle
    // of the call, which checking the values beforehand could not catch.
    db.exec(
        "CREATE TRIGGER usuario_bloqueado BEFORE UPDATE ON usuario FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'usuario bloqueado'");
    // Only the start of the message is compared, because what follows the key can be the database
    // server's own text.
    struct Case {
        const char* name;
        std::vector<ConfigValue> values;
        std::string message_start;
    };
    // The 300-character name comes with an empty e-mail and password, so the trigger plays no part
    // and the column length is what fails. db_pass is a valid key for update_config but is refused
    // when several keys are written together.
    const std::vector<Case> cases = {
        // The e-mail comes after the name: the name goes back too.
        {"user 1 refused", wizard_values("Bodega Sol", "sol@x.com", ""), "empresa_email: "},
        {"too long for the column", wizard_values(std::string(300, 'n'), "", ""),
         "empresa_nombre: "},
        {"unknown key last",
         {{"empresa_nombre", Value("Bodega Sol")}, {"empresa_clave", Value("x")}},
         "Campo no válido: empresa_clave"},
        {"remote password",
         {{"empresa_nombre", Value("Bodega Sol")}, {"db_pass", Value("x")}},
         "Campo no válido: db_pass"},
    };
    const std::string hash = user1("usuario_clave");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = config.update_config_many(c.values);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.starts_with(c.message_start)) << r.message;
        // These columns still hold their initial values after each case, so every case starts from
        // the same state and their order does not matter.
        EXPECT_EQ(column("empresa_nombre"), "POS");
        EXPECT_EQ(column("setup_completado"), "0");
        EXPECT_EQ(column("mod_panaderia"), "0");
        EXPECT_EQ(user1("usuario_usuario"), TestDatabase::admin_login());
        EXPECT_EQ(user1("usuario_clave"), hash);
        // The credential store lies outside the database and would not be undone with it, so
        // nothing may have been written there.
        EXPECT_TRUE(creds.entries.empty());
    }
    // The server's own words reach the caller.
    EXPECT_NE(
        config.update_config_many(wizard_values("B", "a@b", "")).message.find("usuario bloqueado"),
        std::string::npos);
    // A password change alone is refused the same way and keeps the old hash.
    const Result r = config.update_config_many(
        {{"empresa_nombre", Value("Bodega Sol")}, {"admin_password", Value("Nueva-1")}});
    EXPECT_TRUE(r.message.starts_with("admin_password: ")) << r.message;
    EXPECT_EQ(user1("usuario_clave"), hash);
    EXPECT_EQ(column("empresa_nombre"), "POS");
}

}  // namespace
}  // namespace pos
