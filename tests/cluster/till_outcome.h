#pragma once

// What a till was told about one operation, as the cashier would read it.

#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/records/sale_rows.h"

namespace pos::cluster {

enum class Told {
    registered,     // the program said it was done
    refused,        // a rule of the shop said no: nothing may have been written
    failed,         // the store failed before anything could be kept: nothing written
    not_confirmed,  // the link broke or a bounded wait ran out: done at most once
};

// The one place that reads the program's answers. A sale says what became
// of it; for the other operations a refusal is only a message the shop's
// rules give, and any other failure may have reached COMMIT.
Told told_of(const Result& r);
Told told_of(const SaleAnswer& a);

std::string_view name_of(Told told);

}  // namespace pos::cluster
