/*
 * Turns a list of named columns into one parameterised INSERT and returns the id it produced.
 */
#include "support/seed_rows.h"

#include "support/test_database.h"

namespace pos::test {

std::int64_t seed_row(TestDatabase& db, std::string_view table, const SeedColumns& columns) {
    std::string names;
    std::string marks;
    Params values;
    // Columns a and b give two quoted names and "?, ?", with the values in the same order.
    for (const auto& [name, value] : columns) {
        names += (names.empty() ? "" : ", ") + quote_identifier(name);
        marks += marks.empty() ? "?" : ", ?";
        values.push_back(value);
    }
    const std::string sql =
        "INSERT INTO " + quote_identifier(table) + " (" + names + ") VALUES (" + marks + ")";
    return static_cast<std::int64_t>(db.exec(sql, values).lastrowid);
}

}  // namespace pos::test
