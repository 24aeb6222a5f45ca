/*
 * Checks one run of `sync_tasa` from fetched rates to stored row, GUI callbacks and log line,
 * against a real test database. A run asks a `RateSource` for rates, picks the dollar rate, adds
 * it to `tasa_dia` through the `RateStore` and then hands the outcome to a `SyncPoster`. Most
 * tests script the source with `FixedSource` and collect what is posted in `Posted`; the last two
 * put the real `RateScraper` in front of local servers or a dead port. The previous rate has to be
 * stored before the sync, because the message box depends on the difference between the two.
 */
#include "core/rates/rate_sync.h"

#include <gtest/gtest.h>
#include <spdlog/common.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/database_manager.h"
#include "core/local_http_server.h"
#include "core/rates/monitor_client.h"
#include "core/rates/scraper.h"
#include "core/rates/usdt_api.h"
#include "support/exact_numbers.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

using spdlog::level::err;
using spdlog::level::info;
using spdlog::level::warn;
using test::LogCapture;
using test::MemoryCredentialStore;
using test::rate;
using test::TestDatabase;

// Replays whatever the test last assigned to `rates`. An empty optional stands for a source that
// gave no answer, while `Rate{}` is an answer of zero; the tests use both because the log line
// tells them apart.
struct FixedSource final : RateSource {
    RateCollection rates;
    RateCollection get_rates() override { return rates; }
};

// What the synchronisation handed to the GUI side.
struct Posted {
    std::vector<SyncOutcome> applied;
    std::vector<std::pair<std::string, std::string>> boxes;

    // Both callbacks capture `this`, so the `Posted` object must stay in place and outlive the
    // `sync_tasa` call that uses them. Collecting instead of showing lets a test count the calls
    // and compare the exact title and text.
    SyncPoster poster() {
        return {[this](const SyncOutcome& o) { applied.push_back(o); },
                [this](const std::string& t, const std::string& m) { boxes.emplace_back(t, m); }};
    }
};

// The manager's clock stands on a Monday morning, before the day's official
// rate is out: the page's rate is Friday's, which applies today.
class RateSyncTest : public ::testing::Test {
  protected:
    // Declaration order matters here: members are built from top to bottom, and the initialiser of
    // `manager` uses the database, log, credentials, clock and directory. Moving one of them below
    // `manager` would pass an object that does not exist yet.
    TestDatabase db;
    LogCapture log;
    MemoryCredentialStore creds;
    test::FixedClock clock{test::FixedClock::local(2025, 3, 3, 10, 0, 0)};
    test::TempDir data_dir{"velmora-rates"};
    std::unique_ptr<DatabaseManager> manager = std::make_unique<DatabaseManager>(
        db.mysql_json(), log.logger(), data_dir.path(), creds, clock);
    // Built from the same manager the tests read through, so a `get_tasa_dolar` after a sync also
    // shows whether the manager's cached rate was renewed.
    RateStore store = rate_store_of(*manager);

    // Tests compare this with a count taken after the previous rate was stored, so only rows added
    // by the sync itself are measured.
    std::int64_t rate_rows() { return db.scalar("SELECT COUNT(*) FROM tasa_dia").to_int(); }
    // Picks the highest id, that is the row inserted last, whatever day its rate applies from. The
    // value is read straight from the table and keeps decimals that `get_tasa_dolar` rounds away.
    Rate latest_row() {
        return db.scalar("SELECT tasa FROM tasa_dia ORDER BY id DESC LIMIT 1").to_rate();
    }
    // The previous rate through the store, so its cache entry is dropped too.
    void store_previous(Rate previous) { ASSERT_TRUE(manager->update_tasa_dolar(previous).ok); }
};

// The cases share one database, so rows pile up and each case first stores its own previous rate.
// Storing and announcing are separate decisions: a usable rate is stored in each case, but the box
// appears only when it differs from the previous one by more than 0.01.
TEST_F(RateSyncTest, StoresTheChosenRateAndAnnouncesOnlyARealChange) {
    struct Case {
        const char* name;
        // Compared as read back from the store, in cents. A previous 52.3456 therefore counts as
        // 52.35 in the last case.
        Rate previous;
        RateCollection rates;
        Rate want_tasa;
        std::optional<std::string> want_box;  // nothing: no "Tasa Sincronizada"
        std::string want_log;
    };
    // The four rates stand in the order central bank, euro, USDT, parallel market. From 36.50, a
    // new 36.504 differs by 0.004 and 36.51 by exactly 0.01, so neither is announced; 36.52
    // differs by 0.02 and is. The box shows two decimals, with 38.125 becoming 38.13, while the
    // log keeps the fetched digits. A USDT of zero is logged as 0.0 but gets no line in the box;
    // an absent one is logged as N/A.
    const std::vector<Case> cases = {
        {"below a cent: stored, not announced",
         rate("36.50"),
         {rate("36.504"), std::nullopt, std::nullopt, rate("52.0")},
         rate("36.504"),
         std::nullopt,
         "Tasa sincronizada mediante BCV (Oficial): 36.504 Bs/$ (USDT: N/A)"},
        {"unchanged rate",
         rate("36.50"),
         {rate("36.50"), rate("39.1"), rate("45.2"), std::nullopt},
         rate("36.50"),
         std::nullopt,
         "Tasa sincronizada mediante BCV (Oficial): 36.5 Bs/$ (USDT: 45.2)"},
        {"exactly one cent is not more than a cent",
         rate("36.50"),
         {rate("36.51"), std::nullopt, std::nullopt, std::nullopt},
         rate("36.51"),
         std::nullopt,
         "Tasa sincronizada mediante BCV (Oficial): 36.51 Bs/$ (USDT: N/A)"},
        {"two cents",
         rate("36.50"),
         {rate("36.52"), std::nullopt, std::nullopt, std::nullopt},
         rate("36.52"),
         "Se ha detectado una nueva tasa de cambio.\n\n"
         "Fuente: BCV (Oficial)\n"
         "BCV anterior: 36.50 Bs/$\n"
         "BCV nueva: 36.52 Bs/$\n",
         "Tasa sincronizada mediante BCV (Oficial): 36.52 Bs/$ (USDT: N/A)"},
        {"new official rate with USDT",
         rate("36.50"),
         {rate("40.0"), rate("43.256"), rate("45.678"), rate("52.0")},
         rate("40.0"),
         "Se ha detectado una nueva tasa de cambio.\n\n"
         "Fuente: BCV (Oficial)\n"
         "BCV anterior: 36.50 Bs/$\n"
         "BCV nueva: 40.00 Bs/$\n"
         "USDT Binance: 45.68 Bs/$\n",
         "Tasa sincronizada mediante BCV (Oficial): 40.0 Bs/$ (USDT: 45.678)"},
        {"falling rate, USDT zero leaves its line out",
         rate("40.0"),
         {rate("38.125"), std::nullopt, Rate{}, std::nullopt},
         rate("38.125"),
         "Se ha detectado una nueva tasa de cambio.\n\n"
         "Fuente: BCV (Oficial)\n"
         "BCV anterior: 40.00 Bs/$\n"
         "BCV nueva: 38.13 Bs/$\n",
         "Tasa sincronizada mediante BCV (Oficial): 38.125 Bs/$ (USDT: 0.0)"},
        {"central bank missing: parallel fallback",
         rate("36.50"),
         {std::nullopt, std::nullopt, rate("45.0"), rate("52.3456")},
         rate("52.3456"),
         "Se ha detectado una nueva tasa de cambio.\n\n"
         "Fuente: Monitor Paralelo (Respaldo)\n"
         "BCV anterior: 36.50 Bs/$\n"
         "BCV nueva: 52.35 Bs/$\n"
         "USDT Binance: 45.00 Bs/$\n",
         "Tasa sincronizada mediante Monitor Paralelo (Respaldo): 52.3456 Bs/$ (USDT: 45.0)"},
        {"central bank zero: parallel fallback",
         rate("52.3456"),  // read back as 52.35: the fetched 52.35 is no change
         {Rate{}, rate("39.0"), std::nullopt, rate("52.35")},
         rate("52.35"),
         std::nullopt,
         "Tasa sincronizada mediante Monitor Paralelo (Respaldo): 52.35 Bs/$ (USDT: N/A)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed assertion inside this helper ends only the helper, not the test body. The case
        // would then go on with the rate left by the case before it, so look at the first failure
        // reported.
        store_previous(c.previous);
        const auto rows_before = rate_rows();
        // Cleared after the previous rate is stored, because the whole list of log lines is
        // compared below and must hold only what the sync wrote.
        log.clear();
        Posted posted;
        FixedSource source;
        source.rates = c.rates;

        sync_tasa(store, source, *log.logger(), posted.poster());

        // One row more even when the rate did not change: the table records runs, not changes.
        EXPECT_EQ(rate_rows(), rows_before + 1);
        EXPECT_EQ(latest_row(), c.want_tasa);  // stored unrounded
        // The outcome is posted exactly once in every case, also when no box is shown, so the GUI
        // gets the rate even for a change too small to announce.
        ASSERT_EQ(posted.applied.size(), 1u);
        EXPECT_EQ(posted.applied[0].tasa, c.want_tasa);
        // USDT and euro are passed on as fetched. A USDT of zero must arrive as a zero and not as
        // an empty optional, although the box leaves it out.
        EXPECT_EQ(posted.applied[0].usdt, c.rates.usdt);
        EXPECT_EQ(posted.applied[0].euro, c.rates.euro);
        if (c.want_box) {
            ASSERT_EQ(posted.boxes.size(), 1u);
            EXPECT_EQ(posted.boxes[0].first, "Tasa Sincronizada");
            EXPECT_EQ(posted.boxes[0].second, *c.want_box);
        } else {
            EXPECT_TRUE(posted.boxes.empty());
        }
        EXPECT_EQ(log.lines(), (std::vector<test::LogLine>{{info, c.want_log}}));
        // The store now reads the new rate (rounded), not a stale cached one.
        EXPECT_EQ(manager->get_tasa_dolar(), c.want_tasa.rounded(2));
    }
}

// The central bank's rate applies from the business day after it is
// published (about 4 pm): fetched on a Friday evening it is Monday's, and
// Friday's own rate holds through the weekend; with the holiday on Monday it
// waits for Tuesday. A rate past its validity is stale, not gone; the
// parallel market's applies at once.
TEST_F(RateSyncTest, TheOfficialRateAppliesFromTheBusinessDayAfterItsPublication) {
    // The second entry is not a date. It has to be skipped without losing the valid one before it,
    // otherwise Tuesday would count as a business day and the 41 below would apply a day early.
    ASSERT_TRUE(manager->update_config("feriados", "2025-03-04, no-es-fecha").ok);
    // The clock goes back before the first rate is stored, so that this rate is dated Friday 28
    // February and not the fixture's Monday.
    clock.set(test::FixedClock::local(2025, 2, 28, 9, 30, 0));  // Friday morning
    store_previous(rate("36.5"));
    struct Step {
        std::tm when;
        const char* bcv;  // fetched now, or nothing
        const char* paralelo;
        const char* in_force;
        const char* since;
        RateState state;
        const char* typed = nullptr;  // a rate typed at the till now
    };
    using F = test::FixedClock;
    // The steps run in time order on one database and build on the rows of earlier steps, so they
    // cannot be reordered. A rate stays `known` until the next business day begins: Monday's 40 is
    // still known on the Tuesday holiday, but Wednesday's 41 is stale on Thursday. The 40 fetched
    // on Friday at 17:00 waits for Monday, so the 38 typed an hour later is in force over the
    // weekend without displacing it.
    const Step steps[] = {
        {F::local(2025, 2, 28, 9, 31, 0), nullptr, nullptr, "36.5", "2025-02-28", RateState::known},
        // Published Friday at 4 pm: Monday's rate.
        {F::local(2025, 2, 28, 17, 0, 0), "40", nullptr, "36.5", "2025-02-28", RateState::known},
        // Typed that evening: it applies at once; Monday's still wins on Monday.
        {F::local(2025, 2, 28, 18, 0, 0), nullptr, nullptr, "38", "2025-02-28", RateState::known,
         "38"},
        {F::local(2025, 3, 2, 12, 0, 0), nullptr, nullptr, "38", "2025-02-28", RateState::known},
        {F::local(2025, 3, 3, 8, 0, 0), nullptr, nullptr, "40", "2025-03-03", RateState::known},
        // Monday's publication, with Tuesday a holiday, applies on Wednesday.
        {F::local(2025, 3, 3, 16, 30, 0), "41", nullptr, "40", "2025-03-03", RateState::known},
        {F::local(2025, 3, 4, 10, 0, 0), nullptr, nullptr, "40", "2025-03-03", RateState::known},
        {F::local(2025, 3, 5, 10, 0, 0), nullptr, nullptr, "41", "2025-03-05", RateState::known},
        // No fetch since: Thursday still converts, and says the rate is old.
        {F::local(2025, 3, 6, 10, 0, 0), nullptr, nullptr, "41", "2025-03-05", RateState::stale},
        {F::local(2025, 3, 6, 10, 5, 0), nullptr, "52.1", "52.1", "2025-03-06", RateState::known},
    };
    FixedSource source;
    Posted posted;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::asctime(&s.when));
        clock.set(s.when);
        // Emptied for each step, because a leftover central bank rate would win over the parallel
        // one. Without this the last step would sync the old 41 again instead of 52.1.
        source.rates = {};
        if (s.bcv) source.rates.bcv = rate(s.bcv);
        if (s.paralelo) source.rates.paralelo = rate(s.paralelo);
        // Steps without a fetched rate skip the sync altogether; there only the clock moves, which
        // shows that a waiting rate comes into force by date alone.
        if (s.bcv || s.paralelo) sync_tasa(store, source, *log.logger(), posted.poster());
        if (s.typed) ASSERT_TRUE(manager->update_tasa_dolar(rate(s.typed)).ok);
        const RateInForce vigente = manager->get_tasa_vigente();
        EXPECT_EQ(vigente.tasa, rate(s.in_force));
        // Has to stop the test on failure, since the next line dereferences the optional.
        ASSERT_TRUE(vigente.desde.has_value());
        EXPECT_EQ(date_text(*vigente.desde), s.since);
        EXPECT_EQ(vigente.estado, s.state);
        // Both readers must agree, also on the stale step: `get_tasa_dolar` goes on returning the
        // old rate and only `estado` tells that it is old.
        EXPECT_EQ(manager->get_tasa_dolar(), rate(s.in_force));
    }
}

// No rate stored: missing, and bolívares are not made up from 1 Bs/$ (the
// old reading of 1.0 stays for the figures that always had it). A rate
// written by a till of an earlier version applies from the day it was
// written.
TEST_F(RateSyncTest, AMissingRateIsMissingAndAnUndatedOneIsToday) {
    EXPECT_EQ(manager->get_tasa_vigente(), (RateInForce{Rate{}, std::nullopt, RateState::missing}));
    EXPECT_EQ(manager->get_tasa_dolar(), rate("1"));
    // Leaves out `tasa_fecha`, so the column's default has to supply the day. The comparison runs
    // inside the database with `CURDATE()`, as the default follows the server's date and not the
    // fixture's fixed clock.
    db.exec("INSERT INTO tasa_dia (tasa) VALUES (36.5)");
    EXPECT_EQ(db.scalar("SELECT CAST(tasa_fecha AS DATE) = CURDATE() FROM tasa_dia").to_int(), 1);
}

// Fetching the same 36.5 three times gives three rows and three posted outcomes but no box.
// Skipping equal rates on insert would break the count.
TEST_F(RateSyncTest, EveryRunWithARateAddsARecord) {
    store_previous(rate("36.5"));
    const auto before = rate_rows();
    FixedSource source;
    source.rates.bcv = rate("36.5");
    Posted posted;
    for (int run = 0; run < 3; ++run) sync_tasa(store, source, *log.logger(), posted.poster());
    EXPECT_EQ(rate_rows(), before + 3);
    EXPECT_EQ(posted.applied.size(), 3u);
    EXPECT_TRUE(posted.boxes.empty());
}

// A dollar rate must be present and above zero, from either the central bank or the parallel
// market. Without one the run ends with a single warning: no row, no outcome, no box, even if euro
// and USDT were fetched.
TEST_F(RateSyncTest, NoDollarRateChangesNothing) {
    const std::vector<RateCollection> cases = {
        {std::nullopt, rate("40"), rate("45"), std::nullopt},  // euro and USDT are dropped as well
        {Rate{}, std::nullopt, std::nullopt, Rate{}},
        {rate("-36.5"), std::nullopt, std::nullopt, rate("-1")},  // below 0: no rate either
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    // Stored once for all cases. Since none of them may write, this same 36.5 must still be the
    // rate after the loop.
    store_previous(rate("36.5"));
    for (const auto& rates : cases) {
        const auto before = rate_rows();
        log.clear();
        Posted posted;
        FixedSource source;
        source.rates = rates;
        sync_tasa(store, source, *log.logger(), posted.poster());
        EXPECT_EQ(rate_rows(), before);
        EXPECT_TRUE(posted.applied.empty());
        EXPECT_TRUE(posted.boxes.empty());
        EXPECT_EQ(
            log.lines(),
            (std::vector<test::LogLine>{{warn, "No se pudo obtener la tasa de ninguna fuente."}}));
    }
    EXPECT_EQ(manager->get_tasa_dolar(), rate("36.5"));
}

// Renaming the table makes the store fail for real, so this covers the path from a driver error to
// the log. The error must stay inside `sync_tasa`, and nothing may be posted for a rate that was
// not stored.
TEST_F(RateSyncTest, DatabaseFailureIsLoggedAndNothingIsPosted) {
    store_previous(rate("36.5"));
    db.exec("RENAME TABLE tasa_dia TO tasa_dia_fuera");
    FixedSource source;
    source.rates.bcv = rate("40");
    Posted posted;
    sync_tasa(store, source, *log.logger(), posted.poster());
    // Renamed back before the first check, because a failed ASSERT leaves the test at once and
    // `latest_row` needs the table under its usual name.
    db.exec("RENAME TABLE tasa_dia_fuera TO tasa_dia");

    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, err);
    // `rfind` with position 0 matches only at the start, so this checks the prefix. The rest of
    // the message comes from the driver and is checked only for the table's name.
    EXPECT_EQ(lines[0].message.rfind("Error de sincronización: ", 0), 0u) << lines[0].message;
    EXPECT_NE(lines[0].message.find("tasa_dia"), std::string::npos) << "the driver's text";
    EXPECT_TRUE(posted.applied.empty());
    EXPECT_TRUE(posted.boxes.empty());
    EXPECT_EQ(latest_row(), rate("36.5"));
}

// The real gathering against local stand-ins of the outside services.
TEST_F(RateSyncTest, WholeChainFromTheServicesToTheStore) {
    // `monitors` plays the publishers' pages and `dolar_api` the fallback for USDT. The fallback
    // would fail if asked, but the test expects that it is not asked at all.
    test::LocalHttpServer monitors;
    test::LocalHttpServer dolar_api;
    dolar_api.always({503, "{}"});
    // Answers by the `page` and `monitor` parameters, with an absent one read as empty text. The
    // prices come once as text ("54.10") and once as a number (50.5), so both forms have to be
    // parsed.
    monitors.handle([](const test::SeenRequest& r) -> test::Reply {
        const auto page = r.params.count("page") ? r.params.at("page") : "";
        const auto monitor = r.params.count("monitor") ? r.params.at("monitor") : "";
        if (page == "bcv") return {503, "{}"};  // the central bank is down
        if (page == "enparalelovzla" && monitor == "enparalelovzla")
            return {200, R"({"title": "EnParaleloVzla", "price": "54.10"})"};
        if (page == "italcambio")
            return {200, R"({"monitors": {"usdt": {"title": "USDT", "price": 50.5}}})"};
        return {404, "{}"};
    });
    std::ostringstream console;
    // Both clients point at the same local server. Failed lookups are written to `console`, not to
    // the logger, which is why the two error texts are looked for there further down.
    RateScraper scraper(
        USDTService(MonitorClient(monitors.base_url(), 2000), dolar_api.base_url(), 2000, console),
        MonitorClient(monitors.base_url(), 2000));
    store_previous(rate("36.5"));
    log.clear();
    Posted posted;
    sync_tasa(store, scraper, *log.logger(), posted.poster());

    EXPECT_EQ(latest_row(), rate("54.10"));
    ASSERT_EQ(posted.applied.size(), 1u);
    EXPECT_EQ(posted.applied[0].usdt, std::optional(rate("50.5")));
    // The euro comes from the central bank's page, which is down, so it must be absent rather than
    // zero.
    EXPECT_EQ(posted.applied[0].euro, std::nullopt);
    ASSERT_EQ(posted.boxes.size(), 1u);
    EXPECT_NE(posted.boxes[0].second.find("Fuente: Monitor Paralelo (Respaldo)\n"),
              std::string::npos);
    EXPECT_TRUE(log.contains(
        info, "Tasa sincronizada mediante Monitor Paralelo (Respaldo): 54.1 Bs/$ (USDT: 50.5)"));
    EXPECT_NE(console.str().find("Error consultando BCV: "), std::string::npos);
    EXPECT_NE(console.str().find("Error consultando Euro BCV: "), std::string::npos);
    EXPECT_TRUE(dolar_api.seen().empty()) << "a publisher answered, no fallback needed";
}

TEST_F(RateSyncTest, NoNetworkKeepsTheStoredRate) {
    // Nothing answers at this local address, so each lookup fails and the scraper returns no
    // rates. The run must end like the scripted one without a dollar rate: one warning and the
    // stored 36.5 still in force.
    const std::string dead = "http://127.0.0.1:" + std::to_string(test::closed_port());
    std::ostringstream console;
    RateScraper scraper(USDTService(MonitorClient(dead, 2000), dead, 2000, console),
                        MonitorClient(dead, 2000));
    store_previous(rate("36.5"));
    const auto before = rate_rows();
    log.clear();
    Posted posted;
    sync_tasa(store, scraper, *log.logger(), posted.poster());
    EXPECT_EQ(rate_rows(), before);
    EXPECT_TRUE(posted.applied.empty());
    EXPECT_TRUE(posted.boxes.empty());
    EXPECT_TRUE(log.contains(warn, "No se pudo obtener la tasa de ninguna fuente."));
    EXPECT_EQ(manager->get_tasa_dolar(), rate("36.5"));
}

}  // namespace
}  // namespace pos
