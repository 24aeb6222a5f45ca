#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/result.h"

namespace pos {

// A terminal tab parked by its user: the tab's number and its JSON text.
struct TempCartRow {
    std::int64_t tab_id = 0;
    std::string carrito_data;
    friend bool operator==(const TempCartRow&, const TempCartRow&) = default;
};

// A user's parked tabs, or (result not ok) why they could not be read: a
// failed read is never mistaken for a user with nothing parked.
struct ParkedCarts {
    Result result;
    std::vector<TempCartRow> carts;
};

}  // namespace pos
