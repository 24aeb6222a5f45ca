#pragma once

// An open sale of the terminal (a tab) and its cart lines, one typed shape
// from the screen to the sale record and the ticket. JSON appears only where
// a tab is parked in the database (to_json / from_json); `extra` keeps every
// key this program does not know, so a parked copy comes back as stored.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/money.h"

namespace pos {

struct CartLine {
    std::int64_t id = 0;  // product id
    std::string nombre;
    Money precio;  // unit price
    Quantity cantidad;
    std::string unidad = "Unidad";
    // Written with the line, never read back: the stock the line was made
    // with (`max_stock` from a card, the scanner or a table's order; `stock`
    // from an order sent over from the floor) and the floor's other keys.
    std::optional<Quantity> max_stock;
    std::optional<std::string> codigo;
    std::optional<Quantity> stock;
    std::optional<Money> impuesto;
    std::optional<Money> subtotal;
    nlohmann::json extra = nlohmann::json::object();

    // Quantity x price, rounded half away from zero to the cent.
    Money line_total() const { return cantidad * precio; }

    friend bool operator==(const CartLine&, const CartLine&) = default;
};

struct SaleTab {
    static constexpr const char* SIN_CLIENTE = "Seleccionar Cliente...";
    static constexpr const char* SIN_CLIENTES = "Sin Clientes";

    std::int64_t id = 0;  // "Venta #{id}"; with the user it keys the parked copy
    std::vector<CartLine> carrito;
    std::string tipo_pago = "Contado";
    std::string metodo_pago;
    std::string cliente = SIN_CLIENTE;  // or "{id} - {name}"
    std::optional<std::int64_t> mesa_id;
    std::optional<std::int64_t> orden_id;
    nlohmann::json extra = nlohmann::json::object();

    // Neither "Seleccionar Cliente..." nor "Sin Clientes" (nor empty).
    bool client_chosen() const;
    // The whole number before the first " - " of the client text.
    std::optional<std::int64_t> client_id() const;
    // The name after it; empty while no client is chosen.
    std::string client_name() const;

    friend bool operator==(const SaleTab&, const SaleTab&) = default;
};

// The two sums of a cart. They differ on purpose, by a cent now and then
// when weighed goods leave fractions of a cent:
// - shown under the cart: each line rounded to the cent, then added, so the
//   lines the cashier reads add up to the total under them;
// - charged: the exact sum of quantity x price, rounded once, where it is
//   stored (sale row, register, receivable) and on the summary and ticket.
Money displayed_total(const std::vector<CartLine>& carrito);
// Throws std::overflow_error beyond the exact range.
ExactAmount charged_total(const std::vector<CartLine>& carrito);

// The parked form. Prices and quantities are written as JSON numbers; older
// copies hold them as text, which is read as well. A copy that cannot be
// read (not an object, an id that is not a whole number, a line without a
// readable product, name, price, quantity or unit) throws std::invalid_argument.
void to_json(nlohmann::json& out, const CartLine& line);
void from_json(const nlohmann::json& in, CartLine& line);
void to_json(nlohmann::json& out, const SaleTab& tab);
void from_json(const nlohmann::json& in, SaleTab& tab);

}  // namespace pos
