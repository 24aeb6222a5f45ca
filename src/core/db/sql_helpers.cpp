#include "core/db/sql_helpers.h"

#include <mysqld_error.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <stdexcept>
#include <thread>

namespace pos::sql {
namespace {

// A double that is not finite, or too large for the exact types (whose
// conversion would otherwise give 0 instead of a refusal).
bool non_finite(const Value& value) {
    if (value.kind() != Value::Kind::Double) return false;
    const double d = value.to_double();
    return !std::isfinite(d) || std::fabs(d) >= 1e15;
}

// `text` matched literally by a LIKE with ESCAPE '!'.
std::string like_literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '!' || c == '%' || c == '_') out += '!';
        out += c;
    }
    return out;
}

}  // namespace

std::optional<Money> read_money(const Value& value) {
    if (value.is_null() || non_finite(value)) return std::nullopt;
    try {
        return value.to_money();
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

std::optional<Quantity> read_quantity(const Value& value) {
    if (value.is_null() || non_finite(value)) return std::nullopt;
    try {
        return value.to_quantity();
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

std::optional<Money> read_money(const Value* value) {
    return value == nullptr ? std::nullopt : read_money(*value);
}

std::optional<Quantity> read_quantity(const Value* value) {
    return value == nullptr ? std::nullopt : read_quantity(*value);
}

std::string like_contains(const std::string& text) { return "%" + like_literal(text) + "%"; }

std::string like_starts_with(const std::string& text) { return like_literal(text) + "%"; }

std::string quote_identifier(std::string_view name) {
    std::string out = "`";
    for (char c : name) {
        if (c == '`') out += '`';
        out += c;
    }
    out += '`';
    return out;
}

bool is_retryable(const std::exception& e) {
    const auto* db = dynamic_cast<const DbError*>(&e);
    // The server asks for another run when a table's definition changed under
    // the transaction (the background OPTIMIZE TABLE after a login). A
    // deadlock met while waiting for a table's auto-increment lock is told
    // as a failed auto-increment read.
    return db != nullptr &&
           (db->code() == ER_LOCK_DEADLOCK || db->code() == ER_LOCK_WAIT_TIMEOUT ||
            db->code() == ER_TABLE_DEF_CHANGED || db->code() == ER_AUTOINC_READ_FAILED);
}

void back_off(int attempt) {
    thread_local std::mt19937 random{std::random_device{}()};
    const int ceiling_ms = std::min(200, 10 << std::min(attempt, 5));
    std::uniform_int_distribution<int> pick(1, ceiling_ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(pick(random)));
}

bool is_deadlock(const std::exception& e) {
    const auto* db = dynamic_cast<const DbError*>(&e);
    return db != nullptr && db->code() == ER_LOCK_DEADLOCK;
}

bool lock_row(MySQLConnection& conn, std::string_view select_for_update, std::int64_t id) {
    return conn.execute(select_for_update, {Value(static_cast<long long>(id))})
        .fetchone()
        .has_value();
}

}  // namespace pos::sql
