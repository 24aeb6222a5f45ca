/*
 * Runs the product read on one worker thread and hands each answer back on the GUI thread.
 * request() leaves a number in pending_ under the mutex and wakes run(), which takes it, reads
 * with the lock released and posts the result. The destructor sets stopping_ and joins the worker,
 * so it returns only once a read in progress has ended.
 */
#include "modules/inventory/product_loader.h"

#include <exception>
#include <memory>
#include <utility>

#include <QObject>

#include "core/database_manager.h"
#include "platform/gui_post.h"

namespace pos {

ProductLoader::ProductLoader(DatabaseManager& db, QObject* context, Deliver deliver)
    : db_(db), context_(context), deliver_(std::move(deliver)) {}

ProductLoader::~ProductLoader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::uint64_t ProductLoader::request() {
    const std::uint64_t number = ++requested_;
    {
        std::lock_guard lock(mutex_);
        pending_ = number;
    }
    wake_.notify_one();
    // Started on the first request: a screen that never loads has no thread.
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    return number;
}

void ProductLoader::run() {
    for (;;) {
        std::uint64_t number = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_; });
            if (stopping_) return;
            number = *pending_;
            // Emptied before the read starts, so a request made during it stays pending and gets
            // the next pass.
            pending_.reset();
        }
        auto answer = std::make_shared<Answer>(read(number));
        // The context is checked on the GUI thread, where it is destroyed.
        post_to_gui([context = context_, deliver = deliver_, answer] {
            if (context) deliver(*answer);
        });
    }
}

ProductLoader::Answer ProductLoader::read(std::uint64_t request) {
    Answer answer;
    answer.request = request;
    try {
        answer.list = InventoryList::build(db_.get_products());
        answer.totals = db_.get_inventory_totals();
        answer.ok = true;
    } catch (const std::exception& e) {
        // The list may already be filled when the totals fail; only ok tells that both reads
        // succeeded.
        answer.error = e.what();
    }
    return answer;
}

}  // namespace pos
