#pragma once

// One till of the run: its own DatabaseManager (its own pool) on a node,
// selling, taking payments on receivables, voiding and closing its register
// through the program's own calls, and writing down what it was told. Every
// node is in its settings, its own first: the program moves to a stand-by
// when it loses the one in use.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cluster/journal.h"
#include "cluster/shop.h"
#include "core/base/credentials.h"
#include "db/money_oracle.h"
#include "support/test_database.h"

namespace pos {
class DatabaseManager;
}

namespace pos::cluster {

struct TillPlan {
    std::size_t index = 0;
    std::size_t home = 0;  // the node it writes to first
    std::uint64_t seed = 0;
    // A test-only seam: after each sale the till writes back the stock it
    // read a moment before, a read-then-write of a shared figure the shop's
    // own code never does. The checker must see the stock it loses.
    bool plant_read_then_write = false;
};

class ShopTill {
  public:
    ShopTill(TillPlan plan, const Servers& servers, const Shop& shop, Journal& journal,
             std::shared_ptr<spdlog::logger> logger);
    ~ShopTill();

    // Operations one after another until `stop`.
    void run(const std::atomic<bool>& stop);

    // Times the program changed node (its pool's count).
    std::uint64_t switches() const;

  private:
    // A manager on the current node, moving on while a node refuses;
    // false when `stop` came first.
    bool connect(const std::atomic<bool>& stop);
    // The answer into the till's log.
    void note(const char* kind, const std::string& what, Told told, const Result& r);

    void sell(bool credit);
    void pay();
    void void_one();
    void close_and_open();
    void open_register();
    void after_refusal(const Result& r);
    void write_back_stock(std::int64_t producto_id);

    std::string next_tag(const char* kind);

    TillPlan plan_;
    const Servers& servers_;
    const Shop& shop_;
    Journal& journal_;
    std::shared_ptr<spdlog::logger> logger_;
    test::MoneyDice dice_;
    test::MemoryCredentialStore credentials_;
    std::unique_ptr<DatabaseManager> manager_;
    int serial_ = 0;
};

}  // namespace pos::cluster
