#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <QPointer>

#include "core/records/product_rows.h"
#include "modules/inventory/product_table_model.h"

class QObject;

namespace pos {

class DatabaseManager;

// Reads every product and the inventory figures on a thread of its own, so
// the inventory window takes input at once and stays responsive while a
// large catalogue arrives. A request made while one is still waiting
// replaces it; each answer carries the number of the request it answers.
class ProductLoader final {
  public:
    struct Answer {
        std::uint64_t request = 0;
        bool ok = false;
        InventoryList list;
        InventoryTotals totals;
        std::string error;  // the store's text when !ok
    };
    using Deliver = std::function<void(Answer&)>;

    // `deliver` runs on the GUI thread, and only while `context` exists.
    ProductLoader(DatabaseManager& db, QObject* context, Deliver deliver);
    // Waits for a read in flight: it still uses the manager.
    ~ProductLoader();
    ProductLoader(const ProductLoader&) = delete;
    ProductLoader& operator=(const ProductLoader&) = delete;

    // Asks for a fresh read; answers the request's number.
    std::uint64_t request();

  private:
    void run();
    Answer read(std::uint64_t request);

    DatabaseManager& db_;
    QPointer<QObject> context_;
    Deliver deliver_;
    std::uint64_t requested_ = 0;  // GUI thread

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::uint64_t> pending_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace pos
