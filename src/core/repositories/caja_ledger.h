#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/base/payment.h"
#include "core/db/database_connection.h"

namespace pos {

// Where a movement happens: the till that makes it and the drawer it counts
// in (1, the shop's shared register, unless the till counts its own).
struct TillPlace {
    std::string terminal;
    std::int64_t caja_id = 1;
    friend bool operator==(const TillPlace&, const TillPlace&) = default;
};

// This machine under its host name, at the shared register.
const TillPlace& default_till_place();

// The kinds of ledger rows.
namespace movimiento {
inline constexpr const char* APERTURA = "apertura";
inline constexpr const char* VENTA = "venta";
inline constexpr const char* CAMBIO = "cambio";
inline constexpr const char* ABONO = "abono";
inline constexpr const char* ANULACION = "anulacion";
inline constexpr const char* CIERRE = "cierre";
}  // namespace movimiento

// The ledger's trigger that keeps the drawer's dollars in cash
// (caja_efectivo); without it the writers move them.
inline constexpr const char* LEDGER_DRAWER_TRIGGER = "trg_movimiento_efectivo";

// caja_efectivo moved by `cash` dollars, where the trigger does not.
void move_drawer_cash(MySQLConnection& conn, std::int64_t caja_id, Money cash);
Statement drawer_cash_statement(std::int64_t caja_id, Money cash);

// One row of the register's ledger before it is written.
struct LedgerRow {
    const char* tipo = movimiento::VENTA;
    PaymentLine line;  // method, currency, amount (signed), value in dollars, reference, cash
    std::optional<std::string> venta_codigo;
    std::optional<std::int64_t> cuenta_id;
    std::optional<std::int64_t> pago_id;
};

// The rows of a sale's tender: its lines, then the change handed out (a cash
// method of the change's currency, negative).
std::vector<LedgerRow> sale_rows(const Tender& tender, const PaymentLine& cambio,
                                 const std::string& venta_codigo);

// Where ledger rows go: a session already read (none: outside any), or the
// open session of the drawer, read by the insert itself under a shared lock
// (a count closing it waits for the rows, and they for it).
struct LedgerSession {
    std::optional<std::int64_t> id;
    bool open_of_drawer = false;
    bool required = false;  // no open session: refused, not outside any
};

// Appends `rows` in one plain multi-row INSERT: the ledger's auto-increment
// is then never held while its trigger waits for a drawer's row. Throws
// NoOpenSession when the session is required and the drawer has none.
void append_ledger(MySQLConnection& conn, const TillPlace& place,
                   std::optional<std::int64_t> usuario_id, const std::string& fecha,
                   const std::vector<LedgerRow>& rows, const LedgerSession& sesion);
// The same insert as a statement for a batch (`rows` not empty); it fails
// with ER_CONSTRAINT_FAILED where append_ledger throws NoOpenSession.
Statement ledger_statement(const TillPlace& place, std::optional<std::int64_t> usuario_id,
                           const std::string& fecha, const std::vector<LedgerRow>& rows,
                           const LedgerSession& sesion);

// The drawer of the rows had no open session.
struct NoOpenSession : std::runtime_error {
    NoOpenSession() : std::runtime_error("Debe abrir caja antes de realizar ventas.") {}
};

}  // namespace pos
