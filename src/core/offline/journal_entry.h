#pragma once

#include <cstdint>
#include <string>

#include "core/services/sale_service.h"

namespace pos {

// A sale the till kept while its server could not be reached, whole: what
// the sync hands to the normal sale path under the sale's own identity.
struct JournalEntry {
    std::int64_t orden = 0;  // the journal's own order, the order of the sync
    std::string venta_uuid;
    std::string codigo_provisional;  // "OFF-<terminal>-<n>", printed on the ticket
    std::string creada;              // local time it was made, "YYYY-MM-DD HH:MM:SS"
    SaleRecord venta;
    bool sobreventa = false;  // it took the till's last known stock below zero
};

// The sale record as the journal keeps it (JSON text) and back; nullopt when
// the text is not one the journal wrote.
std::string journal_text_of(const SaleRecord& venta);
std::optional<SaleRecord> sale_record_from_journal(const std::string& text);

}  // namespace pos
