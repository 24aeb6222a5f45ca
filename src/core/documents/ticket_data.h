#pragma once

// What a sale ticket says, in one shape: the PDF ticket and the thermal
// printer both print from it, so the two never tell a sale differently.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/money.h"
#include "core/base/payment.h"
#include "core/base/sale_tab.h"
#include "core/db/db_value.h"

namespace pos {

// The shop heading the ticket, placeholders already put in.
struct TicketCompany {
    std::string nombre;
    std::string rif;
    std::string direccion;
    std::string telefono;
    friend bool operator==(const TicketCompany&, const TicketCompany&) = default;
};

// One sold line: the quantity as printed, the product's name, its total.
struct TicketLine {
    std::string cantidad;
    std::string nombre;
    Money total;
    friend bool operator==(const TicketLine&, const TicketLine&) = default;
};

struct TicketData {
    TicketCompany empresa;
    std::string codigo;
    std::string cajero;
    std::vector<TicketLine> lineas;
    Money total;  // in USD, the charged total
    Rate tasa;    // the sale's own rate; not known: no bolívar figures
    // The payment lines, the change and the IGTF; no lines for a credit sale.
    Tender tender;
    bool credito = false;  // on account: the ticket says so instead of a payment
    // The client a credit sale is owed by, by name; empty for a walk-in sale.
    std::string cliente;
    // The IGTF rate the sale was charged at, when the sale says.
    std::optional<Percent> igtf;
    // Kept in the till's journal, not yet on the server: the code is the
    // provisional one, and the ticket says so.
    bool pendiente = false;
    friend bool operator==(const TicketData&, const TicketData&) = default;
};

// What the ticket of a sale kept offline says.
inline constexpr const char* PENDIENTE_DE_SINCRONIZAR = "Pendiente de sincronizar";

// The company of the configuration. Without one (or an empty one) the
// placeholder shop "Mi Negocio POS"; a field left empty reads "Mi Negocio"
// (the name) or "N/A".
TicketCompany ticket_company(const std::optional<RowRecord>& config);

// The terminal's cart lines, each quantity in its plain form ("2", "0.75").
std::vector<TicketLine> ticket_lines(const std::vector<CartLine>& carrito);

// A name cut to at most `max_chars` characters (not bytes). A longer name
// is cut where a word ends and closed with "…", so what is left never reads
// as a quantity ("Mortadela rebanada 250 g" is "Mortadela rebanada…", never
// "Mortadela rebanada 2"); a first word longer than the room is cut inside.
std::string cut_on_word(std::string_view utf8, std::size_t max_chars);

}  // namespace pos
