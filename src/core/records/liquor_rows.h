#pragma once

#include <cstdint>
#include <string>

#include "core/base/money.h"

namespace pos {

// A deposit as the dispatch screen lists it. The screen's hidden last
// column is the id again: deposito_id serves for both.
struct DepositoRow {
    std::int64_t deposito_id = 0;
    std::string cliente;  // first name, a blank, surname
    std::string producto;
    Quantity cantidad_total;
    Quantity cantidad_entregada;
    Quantity en_reserva;         // total minus handed out
    std::string fecha_registro;  // dd/mm/YYYY HH:MM
    std::string estado;          // "Activo" or "Finalizado"
    friend bool operator==(const DepositoRow&, const DepositoRow&) = default;
};

// A past sale line of a client, offered to fill in a new deposit.
struct CompraRecienteRow {
    std::int64_t producto_id = 0;
    std::string producto_nombre;
    Quantity cantidad;
    std::string venta_codigo;
    std::string venta_fecha;
    std::string unidad;
    friend bool operator==(const CompraRecienteRow&, const CompraRecienteRow&) = default;
};

}  // namespace pos
