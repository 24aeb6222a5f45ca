#pragma once

// Reading and writing the terminal's tab records and cart lines (JSON, as
// they are parked). Shared by the cart, the checkout and the table link.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/db/db_value.h"
#include "core/base/money.h"

namespace pos::sale_tab {

inline constexpr const char* kSinCliente = "Seleccionar Cliente...";
inline constexpr const char* kSinClientes = "Sin Clientes";

// The text under `key`, or `fallback` when it is missing or not a text.
std::string text_of(const nlohmann::json& obj, const char* key, const std::string& fallback = {});
// The whole number under `key` (a tab id, table or order); nothing for null.
std::optional<std::int64_t> id_of(const nlohmann::json& obj, const char* key);

// Neither "Seleccionar Cliente..." nor "Sin Clientes" (nor empty).
bool client_chosen(const std::string& cliente);
// The id before the first " - " of a client text.
std::optional<std::int64_t> client_id_of(const std::string& cliente);

// A line's quantity and unit price. Lines hold JSON numbers; an older parked
// copy may hold them as text. Nothing when unreadable.
std::optional<Quantity> line_quantity(const nlohmann::json& line);
std::optional<Money> line_price(const nlohmann::json& line);
// Quantity x price, rounded half away from zero to cents; 0 when unreadable.
Money line_subtotal(const nlohmann::json& line);

// Whole units stay JSON integers (1, 2), so the cart and the summary show
// "2", not "2.0"; weighed amounts are decimals.
nlohmann::json quantity_json(Quantity q);
nlohmann::json price_json(Money m);

// A JSON scalar as a store value and back.
Value value_of(const nlohmann::json& v);
nlohmann::json json_of(const Value& v);

}  // namespace pos::sale_tab
