#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/money.h"
#include "core/db/database_connection.h"

namespace pos::sql {

// Exact readings of values typed on a screen: nothing for a missing value,
// NULL, a text that is not a number, or a non-finite or out-of-range double.
std::optional<Money> read_money(const Value& value);
std::optional<Quantity> read_quantity(const Value& value);
std::optional<Money> read_money(const Value* value);
std::optional<Quantity> read_quantity(const Value* value);

// LIKE pattern for "contains", to be used with ESCAPE '!': the search text's
// own wildcards stay literal.
std::string like_contains(const std::string& text);
// LIKE pattern for "starts with", the same way.
std::string like_starts_with(const std::string& text);

// `name` as a quoted identifier, for the few statements that take no
// placeholder for a database, table or column name.
std::string quote_identifier(std::string_view name);

// The server's deadlock and lock-wait errors (on a cluster also a
// certification conflict, told as a deadlock at the COMMIT), after which the
// whole transaction may simply be run again.
bool is_retryable(const std::exception& e);
bool is_deadlock(const std::exception& e);

// Sleeps a random while, longer after each failed `attempt` (a few ms, at
// most a fifth of a second): two tills whose transactions met do not meet
// again on the next run.
void back_off(int attempt);

// Runs `once` (a whole transaction) again while it fails with an error that
// `retry` accepts, `max_attempts` runs at the most, after back_off; any other
// failure, and the last one, propagate.
template <class Once>
auto run_with_retry(int max_attempts, Once&& once,
                    bool (*retry)(const std::exception&) = is_retryable) -> decltype(once()) {
    for (int attempt = 1;; ++attempt) {
        try {
            return once();
        } catch (const std::exception& e) {
            if (attempt >= max_attempts || !retry(e)) throw;
        }
        back_off(attempt);
    }
}

// Runs `select_for_update` (one `?` for the id) and tells whether it found the
// row; the row stays locked until the transaction ends.
bool lock_row(MySQLConnection& conn, std::string_view select_for_update, std::int64_t id);

}  // namespace pos::sql
