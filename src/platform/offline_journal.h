#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/offline/sale_journal.h"

class QSqlDatabase;

namespace pos {

// The till's own journal of sales kept while its server cannot be reached:
// one SQLite file in the data folder, each sale whole, on disk (WAL, full
// sync) before append returns, so a sale the cashier was told of survives a
// killed process or a cut of power. Any thread may call it: each thread gets
// its own connection to the file, and the calls are taken one at a time.
class OfflineJournal final : public SaleJournal {
  public:
    // Throws std::runtime_error (text for the log) when the file cannot be
    // opened or made.
    OfflineJournal(std::filesystem::path file, std::string terminal);
    ~OfflineJournal() override;
    OfflineJournal(const OfflineJournal&) = delete;
    OfflineJournal& operator=(const OfflineJournal&) = delete;

    JournalEntry append(const SaleRecord& venta, const std::string& creada,
                        bool sobreventa) override;
    std::vector<JournalEntry> pending() override;
    int pending_count() override;
    void mark_synced(std::int64_t orden, const std::string& codigo) override;
    void mark_refused(std::int64_t orden, const std::string& motivo) override;

  private:
    QSqlDatabase connection();

    std::filesystem::path file_;
    std::string terminal_;
    std::string name_;  // prefix of this journal's connection names
    std::mutex mutex_;
    std::vector<std::string> opened_;
};

}  // namespace pos
