#pragma once

#include <cstdint>

namespace pos {

// A table's order sent from the restaurant floor to the sales terminal to be
// charged there. Named fields, so the two ids cannot change places on the way.
struct TableOrderHandover {
    std::int64_t orden_id = 0;
    std::int64_t mesa_id = 0;

    friend bool operator==(const TableOrderHandover&, const TableOrderHandover&) = default;
};

}  // namespace pos
