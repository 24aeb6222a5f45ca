#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/base/payment.h"

namespace pos {

class MySQLConnection;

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

// Appends `rows` in one statement, into the open session of `place`'s drawer
// (read under a shared lock, so a count waits for them and they for it).
// Without an open session they go in outside any session, or, with
// `require_session`, not at all. Answers how many went in.
std::uint64_t append_ledger(MySQLConnection& conn, const TillPlace& place,
                            std::optional<std::int64_t> usuario_id, const std::string& fecha,
                            const std::vector<LedgerRow>& rows, bool require_session);

}  // namespace pos
