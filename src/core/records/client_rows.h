#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/money.h"

namespace pos {

// One client as the lists show it. Balance and term are constants of the
// query (0 and 15), not stored values.
struct ClientRow {
    std::int64_t cliente_id = 0;
    std::string cliente_nombre;
    std::string cliente_numero_documento;
    std::string cliente_telefono;
    Money cliente_limite_credito;
    Money saldo;
    int dias_credito = 15;
    std::string cliente_estado;  // "Activo" or "Bloqueado"
    friend bool operator==(const ClientRow&, const ClientRow&) = default;
};

// A receivable that is due: client name, pending balance, client telephone
// (name and telephone empty when the client no longer exists).
struct VencimientoRow {
    std::string cliente_nombre;
    Money cuenta_saldo;
    std::string cliente_telefono;
    friend bool operator==(const VencimientoRow&, const VencimientoRow&) = default;
};

// A client who owes: the sum of the balances of the client's pending receivables.
struct DeudorRow {
    std::int64_t cliente_id = 0;
    std::string cliente_nombre;
    std::string cliente_numero_documento;
    Money deuda_total;
    friend bool operator==(const DeudorRow&, const DeudorRow&) = default;
};

// The accounts-receivable overview, read in one snapshot: the debtors,
// largest debt first, and the pending balance already overdue.
struct CarteraResumen {
    std::vector<DeudorRow> deudores;
    Money vencido;
    friend bool operator==(const CarteraResumen&, const CarteraResumen&) = default;
};

// One pending receivable of a client with its sale's code and date (dates as
// YYYY-MM-DD text; empty when not recorded).
struct CuentaPendienteRow {
    std::int64_t cuenta_id = 0;
    std::string venta_codigo;
    std::string venta_fecha;
    std::string cuenta_fecha_vencimiento;
    Money cuenta_monto_total;
    Money cuenta_saldo;
    friend bool operator==(const CuentaPendienteRow&, const CuentaPendienteRow&) = default;
};

}  // namespace pos
