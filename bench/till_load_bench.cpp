// What one till puts on the shared server per sale, with 100,000 products:
// a cashier types a word into the search (key by key, with human pauses),
// waits, scans a barcode and finishes a cash sale through the terminal. The
// server's own counters (GLOBAL Handler_read_* summed: rows read; Questions:
// statements) are read around each step, less what reading them costs.
//
// The same words and sales are then replayed through the facade the way the
// terminal used to ask (a search per key, two whole-catalogue reads after a
// sale), on the same server in the same run, as the reference the goal is
// measured against.
//
// Ten tills: each till's statements are its own, so the shared server's work
// per sale does not depend on how many tills sell; ten tills selling at the
// same pace put ten times the work per second on it (printed at one sale per
// till every 30 s).
//
// Needs the VELMORA_TEST_DB_* server (scripts/bench.sh starts one).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "bench_support.h"
#include "core/auth.h"
#include "core/documents/printer.h"
#include "core/services/sale_service.h"
#include "modules/pos/pos_module.h"
#include "modules/pos/product_grid.h"

namespace {

using namespace pos::bench;
using pos::test::TestDatabase;

constexpr int PRODUCTS = 100000;
constexpr int SALES = 10;
// Between keys (a fluent cashier) and after the word, before the scan.
constexpr int KEY_PAUSES_MS[] = {120, 180, 140, 200, 160};
constexpr int AFTER_WORD_MS = 800;
constexpr int SALE_PACE_S = 30;  // one sale per till this often, for the ten-till figure

const char* const WORDS[] = {"arroz",   "leche", "harina",  "aceite", "queso",
                             "galleta", "pasta", "sardina", "yogur",  "cereal"};

struct Work {
    long long rows = 0;
    long long questions = 0;
    Work& operator+=(const Work& o) {
        rows += o.rows;
        questions += o.questions;
        return *this;
    }
};

// The server's counters, read on the bench's own connection. Each reading
// costs the server a little; that cost is measured once and taken off.
class ServerMeter {
  public:
    explicit ServerMeter(TestDatabase& db) : db_(db) {
        std::vector<long long> rows, questions;
        Work prev = raw();
        for (int i = 0; i < 7; ++i) {
            const Work next = raw();
            rows.push_back(next.rows - prev.rows);
            questions.push_back(next.questions - prev.questions);
            prev = next;
        }
        std::sort(rows.begin(), rows.end());
        std::sort(questions.begin(), questions.end());
        own_ = {rows[rows.size() / 2], questions[questions.size() / 2]};
        last_ = raw();
    }

    // The work since the previous call, less the meter's own readings.
    Work take() {
        const Work now = raw();
        Work w{now.rows - last_.rows - own_.rows, now.questions - last_.questions - own_.questions};
        last_ = now;
        return {std::max(w.rows, 0LL), std::max(w.questions, 0LL)};
    }

    // Waits (turning the event loop) until the server has heard nothing for
    // `quiet_ms`; what it did meanwhile is added to `into`.
    void wait_quiet(Work& into, int quiet_ms = 1200) {
        constexpr int STEP = 200;
        int quiet = 0;
        const auto t0 = Clock::now();
        while (quiet < quiet_ms && ms_since(t0) < 60000) {
            QTest::qWait(STEP);
            const Work w = take();
            into += w;
            quiet = (w.rows == 0 && w.questions == 0) ? quiet + STEP : 0;
        }
    }

  private:
    Work raw() {
        Work w;
        for (const pos::Row& r :
             db_.query("SELECT VARIABLE_NAME, VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                       "WHERE VARIABLE_NAME LIKE 'HANDLER!_READ!_%' ESCAPE '!' "
                       "OR VARIABLE_NAME = 'QUESTIONS'")) {
            const long long v = std::stoll(r.at(1).to_string());
            if (r.at(0).to_string() == "QUESTIONS") {
                w.questions += v;
            } else {
                w.rows += v;
            }
        }
        return w;
    }

    TestDatabase& db_;
    Work own_;
    Work last_;
};

// The boxes of a sale answered as a cashier would: yes to the summary; the
// "Éxito" box marks the moment the sale stands.
class CashierDialogs final : public pos::Dialogs {
  public:
    std::function<void()> on_success;
    int failures = 0;
    void info(QWidget*, const QString& t, const QString& x) override {
        if (t == QStringLiteral("Éxito") && on_success) {
            on_success();
            return;
        }
        note(t, x);
    }
    void warning(QWidget*, const QString& t, const QString& x) override { fail(t, x); }
    void error(QWidget*, const QString& t, const QString& x) override { fail(t, x); }
    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return true; }
    std::optional<QString> ask_text(QWidget*, const QString& t, const QString& x,
                                    const QString&) override {
        fail(t, x);
        return std::nullopt;
    }
    std::optional<QString> choose_folder(QWidget*, const QString& t, const QString&) override {
        fail(t, {});
        return std::nullopt;
    }

  private:
    static void note(const QString& t, const QString& x) {
        std::fprintf(stderr, "box: %s / %s\n", t.toStdString().c_str(), x.toStdString().c_str());
    }
    void fail(const QString& t, const QString& x) {
        ++failures;
        note(t, x);
    }
};

// A product sold by the unit, in stock, for sale `i` (see the fill below).
std::string code_of_sale(int i) {
    char code[16];
    std::snprintf(code, sizeof code, "759%09d", 1201 + 6 * i);
    return code;
}

struct Phases {
    Work typing, sale, after_sale;
    int keys = 0;
    std::vector<double> typing_stall_ms, after_sale_stall_ms;
    Work total() const {
        Work t = typing;
        t += sale;
        t += after_sale;
        return t;
    }
};

// The longest the event loop went without turning, between resets.
class StallWatch {
  public:
    StallWatch() {
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, ms_since(last_));
            last_ = Clock::now();
        });
        ticker_.start(0);
    }
    void reset() {
        last_ = Clock::now();
        longest_ = 0;
    }
    double longest() const { return longest_; }

  private:
    QTimer ticker_;
    Clock::time_point last_ = Clock::now();
    double longest_ = 0;
};

Phases run_terminal(pos::DatabaseManager& manager, pos::AuthSystem& auth,
                    pos::test::FixedClock& clock, ServerMeter& meter, CashierDialogs& boxes) {
    auto module = std::make_unique<pos::POSModule>(nullptr, manager, auth);
    module->resize(1280, 800);
    module->show();
    if (!QTest::qWaitFor([&] { return !module->product_grid()->settling(); }, 60000))
        throw std::runtime_error("the grid never filled");
    Work ignored;
    meter.wait_quiet(ignored);

    auto* search = module->findChild<QLineEdit*>("entry_search");
    auto* finalizar = module->findChild<QPushButton*>("btn_finalizar");
    QLineEdit* scanner = module->scanner_entry();
    if (!search || !finalizar || !scanner || !finalizar->isEnabled())
        throw std::runtime_error("the terminal lacks its search, scanner or checkout");

    Phases phases;
    StallWatch stalls;
    // The first sale warms the connections and statements up; not counted.
    for (int i = -1; i < SALES; ++i) {
        const bool counted = i >= 0;
        const std::string word = WORDS[(i + 1) % std::size(WORDS)];
        Work typing, sale, after_sale;

        meter.take();
        stalls.reset();
        search->setFocus();
        search->selectAll();  // the first key types over the last word
        for (std::size_t k = 0; k < word.size(); ++k) {
            QTest::keyClick(search, word[k]);
            QTest::qWait(KEY_PAUSES_MS[k % std::size(KEY_PAUSES_MS)]);
        }
        QTest::qWait(AFTER_WORD_MS);
        meter.wait_quiet(typing);
        const double typing_stall = stalls.longest();

        clock.advance(std::chrono::seconds(2));  // one sale code per second
        bool sold = false;
        boxes.on_success = [&] {
            sale += meter.take();
            sold = true;
            stalls.reset();
        };
        const std::size_t lines = module->carrito().size();
        QTest::keyClicks(scanner, QString::fromStdString(code_of_sale(i + 1)));
        QTest::keyClick(scanner, Qt::Key_Return);
        if (module->carrito().size() != lines + 1)
            throw std::runtime_error("the scan did not reach the cart");
        finalizar->click();
        if (!sold) throw std::runtime_error("the sale was not registered");
        meter.wait_quiet(after_sale);
        const double after_stall = stalls.longest();

        if (!counted) continue;
        phases.typing += typing;
        phases.sale += sale;
        phases.after_sale += after_sale;
        phases.keys += static_cast<int>(word.size());
        phases.typing_stall_ms.push_back(typing_stall);
        phases.after_sale_stall_ms.push_back(after_stall);
    }
    boxes.on_success = nullptr;
    module.reset();
    QTest::qWait(0);
    return phases;
}

// The terminal's former requests for the same words and sales, through the
// facade: every key asked the store, and after a sale the grid asked for the
// word again and read the whole catalogue in the background.
Phases run_replay(pos::DatabaseManager& manager, pos::AuthSystem& auth,
                  pos::test::FixedClock& clock, ServerMeter& meter) {
    Phases phases;
    for (int i = -1; i < SALES; ++i) {
        const bool counted = i >= 0;
        const std::string word = WORDS[(i + 1) % std::size(WORDS)];
        meter.take();
        for (std::size_t k = 1; k <= word.size(); ++k)
            (void)manager.get_products(word.substr(0, k), std::nullopt);
        const Work typing = meter.take();

        clock.advance(std::chrono::seconds(2));
        const std::string code = code_of_sale(i + 1);
        const auto found = manager.get_products_by_code(code);
        if (found.empty()) throw std::runtime_error("replay: no product " + code);
        pos::SaleRecord venta;
        venta.usuario_id = auth.current_user()->id;
        venta.total = pos::Value::decimal(found[0].precio_venta.to_string());
        venta.items.push_back({found[0].id, found[0].nombre, pos::Quantity::from_thousandths(1000),
                               found[0].precio_venta});
        const pos::Result r = manager.process_sale(venta);
        if (!r.ok) throw std::runtime_error("replay sale: " + r.message);
        (void)manager.get_config();  // the ticket
        const Work sale = meter.take();

        (void)manager.get_products(word, std::nullopt);
        (void)manager.get_products("", std::nullopt);
        (void)manager.get_categories();
        const Work after_sale = meter.take();

        if (!counted) continue;
        phases.typing += typing;
        phases.sale += sale;
        phases.after_sale += after_sale;
        phases.keys += static_cast<int>(word.size());
    }
    return phases;
}

void print_phases(const char* who, const Phases& p) {
    const auto per_sale = [](long long v) { return static_cast<double>(v) / SALES; };
    const Work t = p.total();
    std::printf(
        "%s_rows_read_per_sale %.0f (typing %.0f, scan+registration %.0f, after sale %.0f)\n", who,
        per_sale(t.rows), per_sale(p.typing.rows), per_sale(p.sale.rows),
        per_sale(p.after_sale.rows));
    std::printf("%s_queries_per_sale %.1f (typing %.1f, scan+registration %.1f, after sale %.1f)\n",
                who, per_sale(t.questions), per_sale(p.typing.questions),
                per_sale(p.sale.questions), per_sale(p.after_sale.questions));
    std::printf("%s_per_key rows=%.0f queries=%.2f keys=%d\n", who,
                static_cast<double>(p.typing.rows) / p.keys,
                static_cast<double>(p.typing.questions) / p.keys, p.keys);
    std::printf("%s_ten_tills_rows_per_s %.0f (one sale per till every %d s)\n", who,
                10 * per_sale(t.rows) / SALE_PACE_S, SALE_PACE_S);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    prefer_offscreen();
    QApplication app(argc, argv);
    start_bench_ui(app);
    auto owned_boxes = std::make_unique<CashierDialogs>();
    CashierDialogs& boxes = *owned_boxes;
    pos::Dialogs::install(std::move(owned_boxes));

    return run_in_home([&](const std::filesystem::path& home) {
        TestDatabase db;
        fill_products(db, PRODUCTS,
                      "IF(seq MOD 10 = 0, 0, (seq MOD 250) + IF(seq MOD 7 = 0, 0.5, 0))",
                      "ELT(1 + seq MOD 6, 'Unidad','Unidad','Kilogramo','Caja','Botella',"
                      "'Paquete')");
        BenchStore store(db, home);
        pos::DatabaseManager& manager = store.manager;
        pos::AuthSystem auth(manager);
        const pos::Result login =
            auth.authenticate(TestDatabase::admin_login(), TestDatabase::admin_password());
        if (!login.ok) throw std::runtime_error("login: " + login.message);
        const pos::Result opened = manager.abrir_caja(auth.current_user()->id, pos::Value(0.0));
        if (!opened.ok) throw std::runtime_error("abrir_caja: " + opened.message);

        ServerMeter meter(db);
        const Phases terminal = run_terminal(manager, auth, store.clock, meter, boxes);
        const Phases replay = run_replay(manager, auth, store.clock, meter);

        std::printf("sales=%d products=%d words typed with %d-%d ms between keys, %d ms after\n",
                    SALES, PRODUCTS, 120, 200, AFTER_WORD_MS);
        print_phases("former_pattern", replay);
        print_phases("terminal", terminal);
        const double ratio = static_cast<double>(terminal.total().rows) /
                             static_cast<double>(std::max(replay.total().rows, 1LL));
        std::printf("rows_read_ratio %.3f goal=<=0.100 (terminal / former pattern)\n", ratio);
        report("typing_gui_stall_ms", terminal.typing_stall_ms,
               "(longest event-loop pause while a word is typed)");
        report("after_sale_gui_stall_ms", terminal.after_sale_stall_ms,
               "(longest event-loop pause after the sale's box)");
        if (boxes.failures > 0) std::printf("boxes_failed %d\n", boxes.failures);
        pos::PrintService::wait_idle();
    });
}
