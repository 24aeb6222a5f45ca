#pragma once

// Rows put straight into a test database: the state a test starts from when
// the facade has no call that makes it (a past sale, a receivable, a row
// another till or an older version wrote) or when the facade is what is under
// test. The columns are named by the test; every value is a placeholder.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/db/db_value.h"

namespace pos::test {

class TestDatabase;

using SeedColumns = std::vector<std::pair<std::string, Value>>;

// One row of `table` with these columns (the others take their defaults);
// its new id, 0 for a table without an auto-increment key.
std::int64_t seed_row(TestDatabase& db, std::string_view table, const SeedColumns& columns);

}  // namespace pos::test
