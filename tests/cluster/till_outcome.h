#pragma once

// What a till was told about one operation, as the cashier would read it.

#include <string>
#include <string_view>

#include "core/base/result.h"

namespace pos::cluster {

enum class Told {
    registered,     // the program said it was done
    refused,        // a rule of the shop said no: nothing may have been written
    not_confirmed,  // the link broke or a bounded wait ran out: done at most once
};

// The one place that reads the program's answer. A refusal is only a
// message the shop's rules give; any other failure may have reached COMMIT.
Told told_of(const Result& r);

std::string_view name_of(Told told);

}  // namespace pos::cluster
