#pragma once

// What the benchmark programs share: timing, percentiles, the one-line
// report of a figure against its goal, the resident memory, and the set-up
// every program does before it measures (application, boxes, a home of its
// own, a store on the bench server, a large catalogue).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QString>

#include "core/base/clock.h"
#include "core/database_manager.h"
#include "support/test_database.h"
#include "ui/dialogs.h"
#include "ui/theme.h"

namespace pos::bench {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Nearest-rank percentile.
inline double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

// "<name> median=<ms> p90=<ms> n=<samples> goal=<goal>"
inline void report(const std::string& name, const std::vector<double>& samples,
                   const std::string& goal) {
    if (samples.empty()) {
        std::printf("%s n=0 (not measured) goal=%s\n", name.c_str(), goal.c_str());
    } else {
        std::printf("%s median=%.2f p90=%.2f n=%zu goal=%s\n", name.c_str(),
                    percentile(samples, 50), percentile(samples, 90), samples.size(), goal.c_str());
    }
    std::fflush(stdout);
}

// VmRSS of this process in MB.
inline double resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        std::getline(status, key);
    }
    return -1;
}

// No box may block an unattended run: each one is counted and printed.
class PrintingDialogs final : public Dialogs {
  public:
    int shown = 0;
    QString last_text;
    void info(QWidget*, const QString& t, const QString& x) override { note(t, x); }
    void warning(QWidget*, const QString& t, const QString& x) override { note(t, x); }
    void error(QWidget*, const QString& t, const QString& x) override { note(t, x); }
    bool ask_yes_no(QWidget*, const QString& t, const QString& x) override {
        note(t, x);
        return false;
    }
    std::optional<QString> ask_text(QWidget*, const QString& t, const QString& x,
                                    const QString&) override {
        note(t, x);
        return std::nullopt;
    }
    std::optional<QString> choose_folder(QWidget*, const QString& t) override {
        note(t, {});
        return std::nullopt;
    }

  private:
    void note(const QString& t, const QString& x) {
        ++shown;
        last_text = x;
        std::fprintf(stderr, "box: %s / %s\n", t.toStdString().c_str(), x.toStdString().c_str());
    }
};

// Windows drawn off screen unless the caller chose a platform; call
// before the QApplication is made.
inline void prefer_offscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Fonts and table style as the program has them, and the printing boxes;
// call once the QApplication exists. Answers the boxes to read `shown` from.
inline PrintingDialogs* start_bench_ui(QApplication& app) {
    Theme::register_fonts();
    Theme::apply_table_style(app);
    auto dialogs = std::make_unique<PrintingDialogs>();
    PrintingDialogs* boxes = dialogs.get();
    Dialogs::install(std::move(dialogs));
    return boxes;
}

// A fresh home folder, with the user folders pointed into it so that a
// bench never writes into the real ones.
inline std::filesystem::path bench_home() {
    const auto home =
        std::filesystem::temp_directory_path() / ("velmora-bench-" + test::unique_suffix());
    std::filesystem::create_directories(home / "Desktop");
    ::setenv("LOCALAPPDATA", home.c_str(), 1);
    ::setenv("USERPROFILE", home.c_str(), 1);
    return home;
}

// Runs a bench's body in a fresh home folder (bench_home), removed after;
// a failure is printed and gives the exit status 1.
inline int run_in_home(const std::function<void(const std::filesystem::path& home)>& body) {
    const auto home = bench_home();
    int status = 0;
    try {
        body(home);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        status = 1;
    }
    std::filesystem::remove_all(home);
    return status;
}

// A clock that moves one second on every reading, starting on a day of its
// own: each till's sale codes are then distinct, as in a shop where two tills
// seldom ring in the same second (a bench ringing hundreds a second would
// otherwise measure only the search for a free same-second code).
class TickingClock final : public pos::Clock {
  public:
    explicit TickingClock(int day)
        : base_(
              test::FixedClock::to_time_point(test::FixedClock::local(2025, 3, 1 + day, 8, 0, 0))) {
    }
    std::chrono::system_clock::time_point now() const override {
        return base_ + std::chrono::seconds(ticks_.fetch_add(1));
    }

  private:
    std::chrono::system_clock::time_point base_;
    mutable std::atomic<long long> ticks_{0};
};

// The facade on the bench server, as a program holds it, with its data
// folder under `home` and a clock that stands still (3 March 2025).
struct BenchStore {
    BenchStore(const test::TestDatabase& db, const std::filesystem::path& home)
        : manager(db.mysql_json(), log.logger(), home / "data", credentials, clock) {}

    test::LogCapture log;
    test::MemoryCredentialStore credentials;
    test::FixedClock clock;
    DatabaseManager manager;
};

// Six categories and `count` products in one statement from the sequence
// engine: names from 20 words times 8 qualities with a number, a numbered
// code, and a few products whose category no longer exists. Stock and unit
// are the caller's SQL expressions over `seq`. Prints how long it took.
inline void fill_products(test::TestDatabase& db, int count, const std::string& stock_sql,
                          const std::string& unit_sql) {
    const auto t0 = Clock::now();
    db.exec(
        "INSERT INTO categoria (categoria_nombre, categoria_ubicacion) VALUES "
        "('Víveres','A'),('Bebidas','B'),('Lácteos','C'),('Limpieza','D'),('Charcutería','E'),"
        "('Panadería','F')");
    db.exec(
        "INSERT INTO producto (producto_codigo, producto_nombre, producto_precio_compra, "
        "producto_precio_venta_1, producto_stock_total, producto_tipo_unidad, categoria_id) "
        "SELECT CONCAT('759', LPAD(seq, 9, '0')), "
        "CONCAT(ELT(1 + seq MOD 20, 'Arroz','Café','Leche','Queso','Harina','Azúcar','Aceite',"
        "'Jabón','Galleta','Refresco','Jugo','Pasta','Atún','Sardina','Mantequilla','Yogur',"
        "'Cereal','Chocolate','Detergente','Papel'), ' ', "
        "ELT(1 + (seq DIV 20) MOD 8, 'Premium','Clásico','Light','Familiar','Integral','Extra',"
        "'Natural','Económico'), ' ', seq), "
        "ROUND(0.5 + (seq MOD 400) / 10, 2), ROUND(1 + (seq MOD 400) / 8, 2), " +
        stock_sql + ", " + unit_sql +
        ", "
        "IF(seq MOD 50 = 0, 99, 1 + seq MOD 6) "
        "FROM seq_1_to_" +
        std::to_string(count));
    std::printf("fill_products_ms %.0f products=%lld\n", ms_since(t0),
                static_cast<long long>(db.scalar("SELECT COUNT(*) FROM producto").to_int()));
}

}  // namespace pos::bench
