#pragma once

#include <cstdint>
#include <string>

#include "core/base/money.h"

namespace pos {

// One cart line as the registration writes it: already read as exact numbers.
struct SaleLine {
    std::int64_t id = 0;  // product id
    std::string nombre;   // product name at sale time
    Quantity cantidad;
    Money precio;  // unit price
    friend bool operator==(const SaleLine&, const SaleLine&) = default;
};

}  // namespace pos
