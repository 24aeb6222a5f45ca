#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/offline/journal_entry.h"

namespace pos {

// Where the till keeps the sales it made while no server answered (the
// platform's SQLite file); each call is durable before it returns, and
// throws std::runtime_error (text for the log) when it could not be.
class SaleJournal {
  public:
    virtual ~SaleJournal() = default;
    // Keeps the sale under its identity with the next provisional code.
    virtual JournalEntry append(const SaleRecord& venta, const std::string& creada,
                                bool sobreventa) = 0;
    // The sales still to send, in the order they were made.
    virtual std::vector<JournalEntry> pending() = 0;
    virtual int pending_count() = 0;
    // The server holds it now under `codigo` (kept now or already held).
    virtual void mark_synced(std::int64_t orden, const std::string& codigo) = 0;
    // The server said no for a reason of its own: kept, with the reason.
    virtual void mark_refused(std::int64_t orden, const std::string& motivo) = 0;
};

}  // namespace pos
