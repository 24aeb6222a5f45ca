#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/money.h"

namespace pos {

// The store's refusal of a charge, an addition or a state change of an order
// another till has already charged; the terminal knows it by this text.
inline constexpr const char* ORDEN_YA_PAGADA = "La orden ya fue pagada";

struct MesaRow {
    std::int64_t mesa_id = 0;
    std::string mesa_numero;
    std::string mesa_ubicacion;
    std::string mesa_estado;
    std::optional<std::string> mesa_reserva_nombre;
    friend bool operator==(const MesaRow&, const MesaRow&) = default;
};

// One line of an order as the floor and the terminal read it.
struct OrdenDetalleRow {
    std::int64_t id = 0;  // product id
    std::string nombre;
    Quantity cantidad;
    Money precio;  // the unit price stored on the line
    std::string unidad;
    friend bool operator==(const OrdenDetalleRow&, const OrdenDetalleRow&) = default;
};

// (true, new order id) or (false, error text).
struct CrearOrdenResult {
    bool ok = false;
    std::int64_t orden_id = 0;
    std::string message;
    friend bool operator==(const CrearOrdenResult&, const CrearOrdenResult&) = default;
};

}  // namespace pos
