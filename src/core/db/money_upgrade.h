#pragma once

#include <cstdint>

namespace pos {

class MySQLCursor;

// How far the carrying over of an older database's money went: the last
// sale and receivable payment it saw.
struct MoneyWatermark {
    std::int64_t venta_id = 0;
    std::int64_t pago_id = 0;
};

// Carries the money of a database made before payment lines into them, in
// one transaction: "Efectivo" becomes cash in dollars and the seed's bank
// methods bolívares when no method says so yet, "Efectivo Bs" is added when
// missing, every cash sale without lines becomes one line (a ledger row
// outside any session) of the cash-in-dollars method for its total, every
// receivable payment a row of its own, and an open shared register an open
// session whose one opening row is the cash it holds. Run again it adds
// nothing.
MoneyWatermark carry_money_over(MySQLCursor& cursor);

// What tills of the older version rang after `since` (while the structure
// changed, before the triggers that carry their sales were in place): their
// cash sales' lines and their receivable payments, in the shared register's
// open session, as rows of money they moved themselves.
void carry_money_over(MySQLCursor& cursor, const MoneyWatermark& since);

}  // namespace pos
