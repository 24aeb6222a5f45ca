/*
 * Runs the exchange-rate lookups against small HTTP servers on the local machine, with prepared
 * replies and a record of the requests received. MonitorClient turns a reply into MonitorRecords
 * whose price is still text; price_value and first_usdt_price turn that text into a Rate.
 * USDTService builds on them, trying several publisher pages and then a second JSON service, and
 * RateScraper gathers all the rates in one pass. Failed requests must end in an empty result,
 * within the timeout, and what was asked matters as much as what came back.
 */
#include "core/rates/monitor_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/rates/scraper.h"
#include "core/rates/usdt_api.h"
#include "local_http_server.h"
#include "support/exact_numbers.h"

namespace pos {
namespace {

using test::LocalHttpServer;
using test::rate;
using test::Reply;
using test::SeenRequest;

// Short enough for a test, long enough for a loaded machine to answer.
constexpr long TIMEOUT_MS = 1500;

// A missing parameter and an empty one look the same here. For the monitor parameter below, empty
// stands for a request for a whole page.
std::string page_of(const SeenRequest& r) {
    const auto it = r.params.find("page");
    return it == r.params.end() ? "" : it->second;
}
std::string monitor_of(const SeenRequest& r) {
    const auto it = r.params.find("monitor");
    return it == r.params.end() ? "" : it->second;
}

// The server is declared before the client because the client's initializer needs its address.
// Swapping them would read a server not yet constructed.
class MonitorClientTest : public ::testing::Test {
  protected:
    LocalHttpServer server;
    MonitorClient client{server.base_url(), TIMEOUT_MS};
};

TEST_F(MonitorClientTest, OneMonitorIsAskedByPageAndKey) {
    struct Case {
        const char* name;
        Reply reply;
        std::optional<MonitorRecord> want;
    };
    // The reply does not name its own monitor, so the key in the record is the one asked for. A
    // price stays text as received: the JSON number 36.5 becomes "36.5" and 41 becomes "41". A
    // missing or null price still gives a record with empty text, but a list as price, a bad
    // status or broken JSON gives none.
    const std::vector<Case> cases = {
        {"number price",
         {200, R"({"title": "Dólar BCV", "price": 36.5, "last_update": "x"})"},
         MonitorRecord{"usd", "Dólar BCV", "36.5"}},
        {"text price",
         {200, R"({"title": "Dólar BCV", "price": "36.504"})"},
         MonitorRecord{"usd", "Dólar BCV", "36.504"}},
        {"no price", {200, R"({"title": "Dólar BCV"})"}, MonitorRecord{"usd", "Dólar BCV", ""}},
        {"null price",
         {200, R"({"title": "Dólar BCV", "price": null})"},
         MonitorRecord{"usd", "Dólar BCV", ""}},
        {"wrapped",
         {200, R"({"monitors": {"usd": {"title": "Dólar", "price": 41}}})"},
         MonitorRecord{"usd", "Dólar", "41"}},
        {"wrapped without the monitor",
         {200, R"({"monitors": {"eur": {"price": 41}}})"},
         std::nullopt},
        {"unknown monitor", {200, R"({"error": "monitor not found"})"}, std::nullopt},
        {"price is a list", {200, R"({"title": "x", "price": [1]})"}, std::nullopt},
        {"server error", {500, R"({"price": 36.5})"}, std::nullopt},
        {"not found", {404, "{}"}, std::nullopt},
        {"broken JSON", {200, R"({"price": 36.5)"}, std::nullopt},
        {"JSON list", {200, "[36.5]"}, std::nullopt},
        {"empty body", {200, ""}, std::nullopt},
    };
    for (const auto& c : cases) {
        server.always(c.reply);
        // Declared inside the loop, so that text left by one row cannot pass for an error of the
        // next.
        std::string error;
        const auto got = client.get_value("bcv", "usd", &error);
        EXPECT_EQ(got, c.want) << c.name;
        // Error text and record exclude each other: a success must leave the text empty, a failure
        // must fill it.
        EXPECT_EQ(error.empty(), c.want.has_value()) << c.name << ": " << error;
    }
    const auto seen = server.seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().path, "/api/v1/dollar");
    EXPECT_EQ(page_of(seen.front()), "bcv");
    EXPECT_EQ(monitor_of(seen.front()), "usd");
}

TEST_F(MonitorClientTest, AllMonitorsComeInTheServicesOrder) {
    // Keys deliberately out of alphabetical order.
    server.always({200, R"({"datetime": {}, "monitors": {
        "zeta": {"title": "Zeta", "price": 1.5},
        "binance": {"title": "Binance", "price": "45.10"},
        "alpha": {"title": "Alpha"},
        "odd": "not a monitor"}})"});
    std::string error;
    // The reply's own order has to survive, since first_usdt_price takes the first match; a JSON
    // reader that sorts keys would put alpha first. The entry that is not an object is skipped
    // without failing the page, and one without a price is kept with empty text.
    const auto got = client.get_all_monitors("criptodolar", &error);
    ASSERT_TRUE(got) << error;
    const std::vector<MonitorRecord> want = {
        {"zeta", "Zeta", "1.5"}, {"binance", "Binance", "45.10"}, {"alpha", "Alpha", ""}};
    EXPECT_EQ(*got, want);
    ASSERT_EQ(server.seen().size(), 1u);
    EXPECT_EQ(page_of(server.seen()[0]), "criptodolar");
    // Asking for a whole page must leave the monitor parameter out or empty.
    EXPECT_EQ(monitor_of(server.seen()[0]), "");

    server.always({200, R"({"monitors": [{"key": "b", "title": "B", "price": 2},
                                         {"title": "no key", "price": 3}]})"});
    const auto listed = client.get_all_monitors("alcambio");
    ASSERT_TRUE(listed);
    // Monitors may also come as a list, where the key is read from inside the item. An item
    // without one is kept with an empty key, since its title can still match.
    EXPECT_EQ(*listed, (std::vector<MonitorRecord>{{"b", "B", "2"}, {"", "no key", "3"}}));
}

TEST_F(MonitorClientTest, AllMonitorsFailuresGiveNothing) {
    // Good JSON is not enough: without "monitors", or with a number in its place, the page fails
    // too. The first reply has a valid body, so only its status can refuse it.
    const std::vector<Reply> replies = {
        {500, R"({"monitors": {}})"},
        {200, R"({"monitors": {"a": )"},
        {200, R"({"datetime": "no monitors here"})"},
        {200, R"({"monitors": 5})"},
        {200, "null"},
    };
    for (const auto& r : replies) {
        server.always(r);
        std::string error;
        EXPECT_FALSE(client.get_all_monitors("italcambio", &error)) << r.status << " " << r.body;
        EXPECT_FALSE(error.empty()) << r.body;
    }
}

TEST(MonitorClientTimeout, AHangingServiceGivesNothingWithinTheTimeout) {
    LocalHttpServer server;
    // The body would be a good answer, so only the missing reply can make the calls fail.
    server.always({200, R"({"price": 36.5})", /*hang=*/true});
    MonitorClient client(server.base_url(), 300);
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    EXPECT_FALSE(client.get_value("bcv", "usd", &error));
    EXPECT_FALSE(client.get_all_monitors("criptodolar"));
    const auto took = std::chrono::steady_clock::now() - start;
    // Two calls at 300 ms each should take about 0.6 s. The limit of 3 s leaves room for a slow
    // machine and still catches a timeout that is ignored.
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_FALSE(error.empty());
}

// Nothing answers at this address, so the request fails while connecting instead of waiting for a
// slow reply. The result must look the same to the caller.
TEST(MonitorClientTimeout, NoServerGivesNothing) {
    MonitorClient client("http://127.0.0.1:" + std::to_string(test::closed_port()), TIMEOUT_MS);
    std::string error;
    EXPECT_FALSE(client.get_value("bcv", "usd", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(client.get_all_monitors("bcv"));
}

TEST(MonitorClientThreads, RequestsFromSeveralThreadsAllAnswer) {
    // The rate and update threads run at the same time as the first request
    // of the process: the client's one-time set-up must hold up to that.
    LocalHttpServer server;
    server.always({200, R"({"title": "BCV", "price": 36.5})"});
    const MonitorClient client(server.base_url(), TIMEOUT_MS);
    // Sized before the threads start and not resized afterwards, so the elements keep their
    // addresses while the threads write to them.
    std::vector<std::optional<MonitorRecord>> got(6);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // only its own element, so no lock is needed.
        threads.emplace_back([&, i] { got[i] = client.get_value("bcv", "usd"); });
    }
    // Joining comes before the results are read; otherwise the check would race with the writes.
    for (auto& t : threads) t.join();
    for (const auto& g : got) EXPECT_EQ(g, (MonitorRecord{"usd", "BCV", "36.5"}));
}

TEST(PriceValue, ReadsNumbersAndNumericText) {
    struct Case {
        const char* text;
        std::optional<Rate> want;
    };
    // Zero and negative numbers are valid here, and leaving them out is up to first_usdt_price.
    // Exponents are accepted, unlike in Rate::parse: 3.65e1 gives 36.5 and 1e-08 gives the
    // smallest rate step. Eleven whole digits, also when written as 1e11, are refused.
    const std::vector<Case> cases = {
        {"36.5", rate("36.5")},
        {" 45.10 ", rate("45.1")},
        {"0", Rate{}},
        {"-2", rate("-2")},
        {"40", rate("40")},
        {"", std::nullopt},
        {"36,50", std::nullopt},
        {"abc", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"12x", std::nullopt},
        // A JSON number's text may carry an exponent; decimals past the
        // eighth round half away from zero.
        {"3.65e1", rate("36.5")},
        {"1e-08", rate("0.00000001")},
        {"36.123456785", rate("36.12345679")},
        {"12345678901", std::nullopt},  // beyond what a rate holds
        {"1e11", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = price_value(c.text);
        // Stopping unless both sides agree on having a value makes the two dereferences below
        // valid.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << '"' << c.text << '"';
        if (got) {
            EXPECT_EQ(*got, *c.want) << c.text;
        }
    }
}

TEST(FirstUsdtPrice, MatchesBinanceInKeyOrTitleAndUsdtInKeyOnly) {
    struct Case {
        const char* name;
        std::vector<MonitorRecord> monitors;
        std::optional<Rate> want;
    };
    // Letter case does not matter in a match. A matching monitor whose price is empty, zero or
    // negative is passed over and the search goes on, so binance at 0 followed by usdt at 46 gives
    // 46. A price is read only after a match, which is why "n/d" on the dolar monitor does no
    // harm.
    const std::vector<Case> cases = {
        {"binance key",
         {{"dolar", "Dólar", "36"}, {"binance", "Binance P2P", "45.2"}},
         rate("45.2")},
        {"binance title, other key", {{"p2p", "BINANCE", "44"}}, rate("44")},
        {"usdt key", {{"USDT_ve", "Tether", "43.5"}}, rate("43.5")},
        {"usdt only in title", {{"tether", "Precio USDT", "43.5"}}, std::nullopt},
        {"zero price skipped", {{"binance", "Binance", "0"}, {"usdt", "USDT", "46"}}, rate("46")},
        {"empty and negative skipped",
         {{"binance", "Binance", ""}, {"usdt", "x", "-3"}, {"binance2", "y", "0.00"}},
         std::nullopt},
        {"non-numeric price of a monitor that does not match is ignored",
         {{"dolar", "Dólar", "n/d"}, {"binance", "Binance", "45"}},
         rate("45")},
        {"first match wins", {{"usdt", "a", "47"}, {"binance", "b", "48"}}, rate("47")},
        {"none", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = first_usdt_price(c.monitors);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(*got, *c.want) << c.name;
        }
    }
}

TEST(FirstUsdtPrice, ANonNumericPriceOfAMatchingMonitorFailsThePage) {
    // On the second page the zero is skipped, then 45,10 throws before usdt2 is reached. Bad text
    // is thus treated differently from an empty price, which only moves the search along.
    const std::vector<std::vector<MonitorRecord>> pages = {
        {{"binance", "Binance", "nope"}, {"usdt", "USDT", "46"}},
        {{"usdt", "USDT", "0"}, {"binance", "Binance", "45,10"}, {"usdt2", "USDT", "46"}},
    };
    for (const auto& monitors : pages)
        EXPECT_THROW(first_usdt_price(monitors), std::invalid_argument) << monitors[0].price;
    // A price found before the broken one still wins.
    EXPECT_EQ(first_usdt_price({{"usdt", "USDT", "44"}, {"binance", "Binance", "nope"}}),
              std::optional(rate("44")));
}

// A fake monitor service: each page's answer, by page (and monitor).
class RateServicesTest : public ::testing::Test {
  protected:
    LocalHttpServer monitors;
    LocalHttpServer dolar_api;
    std::ostringstream console;
    // Declared after the two servers and the console, since its initializer uses all three. The
    // console stream stands in for the terminal, so tests can read what was printed.
    USDTService service{MonitorClient(monitors.base_url(), TIMEOUT_MS), dolar_api.base_url(),
                        TIMEOUT_MS, console};

    // Writes a request for one monitor as "bcv/usd" and one for a whole page as "criptodolar", in
    // the order received.
    std::vector<std::string> pages_asked() const {
        std::vector<std::string> out;
        for (const auto& r : monitors.seen()) {
            out.push_back(page_of(r) + (monitor_of(r).empty() ? "" : "/" + monitor_of(r)));
        }
        return out;
    }
};

TEST_F(RateServicesTest, UsdtWalksThePublishersInOrderUntilOneHasAPrice) {
    monitors.handle([](const SeenRequest& r) -> Reply {
        const std::string page = page_of(r);
        if (page == "criptodolar") return {500, "oops"};
        if (page == "exchangemonitor")  // Binance at 0 and a title-only "usdt": no rate here.
            return {200, R"({"monitors": {"binance": {"title": "Binance", "price": 0},
                                          "tether": {"title": "USDT", "price": 50}}})"};
        // The bcv monitor comes first but does not match; p2p matches through its title, giving
        // 45.75.
        if (page == "alcambio")
            return {200, R"({"monitors": {"bcv": {"title": "BCV", "price": 36.5},
                                          "p2p": {"title": "Binance P2P", "price": "45.75"}}})"};
        // Any further publisher would answer 99, so walking past the first usable price would show
        // in the result as well as in the list of requests.
        return {200, R"({"monitors": {"binance": {"title": "Binance", "price": 99}}})"};
    });
    dolar_api.always({200, R"({"promedio": 12.0})"});
    const auto usdt = service.get_usdt();
    ASSERT_TRUE(usdt);
    EXPECT_EQ(*usdt, rate("45.75"));
    EXPECT_EQ(pages_asked(),
              (std::vector<std::string>{"criptodolar", "exchangemonitor", "alcambio"}));
    // The second service had 12.0 ready, but it may be asked only when no publisher gives a price.
    EXPECT_TRUE(dolar_api.seen().empty());
}

// first_usdt_price throws for such a page. get_usdt must catch that and go on to the next
// publisher, so neither the exception nor the 46 further down the same page reaches the caller.
TEST_F(RateServicesTest, UsdtLeavesAPublisherWhosePriceIsNoNumber) {
    monitors.handle([](const SeenRequest& r) -> Reply {
        const std::string page = page_of(r);
        if (page == "criptodolar")  // the later USDT monitor of this page is not used
            return {200, R"({"monitors": {"binance": {"title": "Binance", "price": "n/d"},
                                          "usdt": {"title": "USDT", "price": 46}}})"};
        if (page == "exchangemonitor")
            return {200, R"({"monitors": {"usdt": {"title": "USDT", "price": "47.25"}}})"};
        return {404, "{}"};
    });
    dolar_api.always({200, R"({"promedio": 12.0})"});
    const auto usdt = service.get_usdt();
    ASSERT_TRUE(usdt);
    EXPECT_EQ(*usdt, rate("47.25"));
    EXPECT_EQ(pages_asked(), (std::vector<std::string>{"criptodolar", "exchangemonitor"}));
    EXPECT_TRUE(dolar_api.seen().empty());
}

TEST_F(RateServicesTest, UsdtFallsBackToTheJsonService) {
    // The pages answer correctly but hold no matching monitor, so each row below has to reach the
    // second service.
    monitors.always({200, R"({"monitors": {"dolar": {"title": "Dólar", "price": 36}}})"});
    struct Case {
        const char* name;
        Reply reply;
        std::optional<Rate> want;
    };
    // The average may be a number or numeric text. A bad status is refused even with a good body,
    // and there is no further source after this one, so a failure here means no rate.
    const std::vector<Case> cases = {
        {"number", {200, R"({"fuente": "paralelo", "promedio": 52.3})"}, rate("52.3")},
        {"numeric text", {200, R"({"promedio": "52.30"})"}, rate("52.3")},
        // Converted once, from the number's text, to the rate's eight decimals.
        {"long number", {200, R"({"promedio": 52.123456789})"}, rate("52.12345679")},
        {"whole number", {200, R"({"promedio": 52})"}, rate("52")},
        {"missing", {200, R"({"compra": 52})"}, std::nullopt},
        {"not numeric", {200, R"({"promedio": "n/d"})"}, std::nullopt},
        {"other status", {503, R"({"promedio": 52.3})"}, std::nullopt},
        {"broken JSON", {200, R"({"promedio": )"}, std::nullopt},
    };
    for (const auto& c : cases) {
        dolar_api.always(c.reply);
        const auto got = service.get_usdt();
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(*got, *c.want) << c.name;
        }
    }
    const auto seen = dolar_api.seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().path, "/v1/dolares/paralelo");
    // Four publishers are tried for each of the 8 rows, 32 requests in all. It also shows that an
    // earlier result is not reused on the next call.
    EXPECT_EQ(pages_asked().size(), 4u * cases.size());
}

TEST(RateServicesTimeout, UsdtFallbackGivesUpAfterItsTimeout) {
    LocalHttpServer monitors;
    LocalHttpServer dolar_api;
    monitors.always({404, "{}"});
    dolar_api.always({200, R"({"promedio": 52.3})", /*hang=*/true});
    std::ostringstream console;
    // The service has its own timeout of 300 ms for the fallback, apart from the 1500 ms given to
    // the monitor client. The publishers answer 404 without hanging, so the wait measured below is
    // essentially the fallback's.
    USDTService service(MonitorClient(monitors.base_url(), TIMEOUT_MS), dolar_api.base_url(), 300,
                        console);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(service.get_usdt());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(RateServicesTest, CentralBankRatesAndTheirConsoleLines) {
    struct Case {
        const char* name;
        Reply reply;
        std::optional<Rate> want;
        bool printed;
    };
    // A record without a price is silent, because the service did answer. A failed request or a
    // price that is no number prints a line; both cases return nothing, so the console is the only
    // place where they differ.
    const std::vector<Case> cases = {
        {"price", {200, R"({"title": "BCV", "price": 36.504})"}, rate("36.504"), false},
        {"text price", {200, R"({"title": "BCV", "price": "40.00"})"}, rate("40"), false},
        {"without a price", {200, R"({"title": "BCV"})"}, std::nullopt, false},
        {"server error", {500, "{}"}, std::nullopt, true},
        {"broken JSON", {200, "{"}, std::nullopt, true},
        {"non-numeric price", {200, R"({"price": "n/d"})"}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        monitors.always(c.reply);
        for (const bool euro : {false, true}) {
            // Empties the stream, so that the check sees the output of this one call.
            console.str("");
            const auto got = euro ? service.get_euro() : service.get_bcv();
            ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name << " euro=" << euro;
            if (got) {
                EXPECT_EQ(*got, *c.want) << c.name;
            }
            const std::string prefix =
                euro ? "Error consultando Euro BCV: " : "Error consultando BCV: ";
            const std::string out = console.str();
            if (c.printed) {
                EXPECT_EQ(out.rfind(prefix, 0), 0u) << c.name << ": " << out;
                // More than one character must follow the prefix, so a lone line break does not
                // pass for an error text.
                EXPECT_GT(out.size(), prefix.size() + 1) << "the error text follows: " << out;
            } else {
                EXPECT_EQ(out, "") << c.name;
            }
        }
    }
    const auto asked = pages_asked();
    ASSERT_GE(asked.size(), 2u);
    // These two requests belong to the first row, where the loop asks for the dollar and then the
    // euro.
    EXPECT_EQ(asked[0], "bcv/usd");
    EXPECT_EQ(asked[1], "bcv/eur");
}

TEST_F(RateServicesTest, GatheringAsksEverySourceOnceInOrder) {
    monitors.handle([](const SeenRequest& r) -> Reply {
        const std::string page = page_of(r), monitor = monitor_of(r);
        if (page == "bcv" && monitor == "usd") return {200, R"({"price": 36.5})"};
        if (page == "bcv" && monitor == "eur") return {200, R"({"price": "39.8"})"};
        if (page == "criptodolar")
            return {200, R"({"monitors": {"binance": {"title": "Binance", "price": 45}}})"};
        if (page == "enparalelovzla" && monitor == "enparalelovzla")
            return {200, R"({"title": "EnParaleloVzla", "price": 51.2})"};
        return {404, "{}"};
    });
    // The scraper receives a monitor client besides the service. Both point at the same server
    // here, so a single list shows the order of all the requests.
    RateScraper scraper(service, MonitorClient(monitors.base_url(), TIMEOUT_MS));
    const RateCollection got = scraper.get_rates();
    EXPECT_EQ(got.bcv, std::optional(rate("36.5")));
    EXPECT_EQ(got.euro, std::optional(rate("39.8")));
    EXPECT_EQ(got.usdt, std::optional(rate("45")));
    EXPECT_EQ(got.paralelo, std::optional(rate("51.2")));
    // criptodolar already has a price, so the other publishers are not asked. The parallel rate
    // comes last, as a single monitor whose page and key have the same name.
    EXPECT_EQ(pages_asked(), (std::vector<std::string>{"bcv/usd", "bcv/eur", "criptodolar",
                                                       "enparalelovzla/enparalelovzla"}));
    // Called after the request list has been checked, so that requests of its own cannot disturb
    // that comparison.
    const UsdtRates rates = service.get_rates();
    EXPECT_EQ(rates.status, "success");
    EXPECT_EQ(rates.bcv, std::optional(rate("36.5")));
}

TEST(RateGathering, NoNetworkGivesNothingAnywhere) {
    const std::string dead = "http://127.0.0.1:" + std::to_string(test::closed_port());
    std::ostringstream console;
    // The dead address goes to both clients and to the fallback, so no source can answer. The four
    // rates must come back empty without an exception, and the two central bank lookups must still
    // print their lines.
    RateScraper scraper(USDTService(MonitorClient(dead, TIMEOUT_MS), dead, TIMEOUT_MS, console),
                        MonitorClient(dead, TIMEOUT_MS));
    const RateCollection got = scraper.get_rates();
    EXPECT_FALSE(got.bcv);
    EXPECT_FALSE(got.euro);
    EXPECT_FALSE(got.usdt);
    EXPECT_FALSE(got.paralelo);
    EXPECT_NE(console.str().find("Error consultando BCV: "), std::string::npos);
    EXPECT_NE(console.str().find("Error consultando Euro BCV: "), std::string::npos);
}

}  // namespace
}  // namespace pos
