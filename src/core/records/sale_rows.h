#pragma once

#include <cstdint>
#include <string>

#include "core/base/money.h"
#include "core/base/result.h"

namespace pos {

// One cart line as the registration writes it: already read as exact numbers.
struct SaleLine {
    std::int64_t id = 0;  // product id
    std::string nombre;   // product name at sale time
    Quantity cantidad;
    Money precio;  // unit price
    friend bool operator==(const SaleLine&, const SaleLine&) = default;
};

// What became of a sale the till tried to register.
enum class SaleFate {
    registered,   // the server kept it: the answer's message is its code
    refused,      // a check said no (stock, credit, drawer, numbers): nothing written
    failed,       // the store failed before anything could be kept: nothing written
    unconfirmed,  // its COMMIT went out, no answer came back and no look-up settled it
    journaled,    // no server could be reached: kept in the till's journal, the
                  // message is its provisional code
};

// The answer to a sale, with what became of it and the identity it was
// written under (made at the till, kept across every run of it).
struct SaleAnswer {
    Result result;
    SaleFate fate = SaleFate::failed;
    std::string venta_uuid;
    // A failure because no server answered (refused, lost or stalled link),
    // not because one said no.
    bool unreachable = false;
};

}  // namespace pos
