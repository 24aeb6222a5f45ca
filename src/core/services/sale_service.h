#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/base/payment.h"
#include "core/base/result.h"
#include "core/base/sale_tab.h"
#include "core/db/db_value.h"
#include "core/records/config_rows.h"
#include "core/records/sale_rows.h"
#include "core/services/base_service.h"

namespace pos {

// One cart line handed over by the checkout, as the registration writes it;
// a quantity of 0 or less is refused before anything is written.
using SaleItem = SaleLine;

// The sale record the checkout builds.
struct SaleRecord {
    std::int64_t usuario_id = 0;
    Value total;  // sum of quantity x price over the lines
    std::vector<SaleItem> items;
    std::optional<std::int64_t> cliente_id;  // none: the walk-in client
    std::string tipo_pago = "Contado";       // or "Crédito"
    // Not known(): no rate, and then no bolívares in the tender.
    Rate tasa = ONE_TO_ONE_RATE;
    // The date the rate applies from (YYYY-MM-DD); empty: the stored rate's
    // own when `tasa` is the stored rate in force, else today.
    std::string tasa_fecha;
    std::optional<std::int64_t> restaurante_orden_id;
    // Given (the terminal saw an open register): the sale is refused when the
    // till's drawer has no open session by the time it is written.
    std::optional<std::int64_t> sesion_caja_id;
    // The method of a "Contado" sale rung without tender lines: paid exactly
    // by it (the first cash method in dollars when none).
    std::optional<std::int64_t> metodo_pago_id;
    // How a "Contado" sale is paid (checked by validate_tender before
    // anything is written); a credit sale has no lines.
    Tender tender;
    // The sale's identity (a UUID made at the till); empty: made here. A
    // record rung again with the identity of a stored sale gets that sale's
    // code, and nothing is written twice.
    std::string venta_uuid;
    // A sale kept offline: the moment it was made ("YYYY-MM-DD HH:MM:SS",
    // local) and the code its ticket carries; empty for a sale rung now.
    std::string hecha;
    std::string codigo_offline;
    friend bool operator==(const SaleRecord&, const SaleRecord&) = default;
};

// What the checkout adds to a tab to make its sale record.
struct CheckoutContext {
    std::int64_t usuario_id = 0;
    std::optional<std::int64_t> cliente_id;  // none: the walk-in client
    Rate tasa = ONE_TO_ONE_RATE;
    std::optional<std::int64_t> sesion_caja_id;
    std::vector<MetodoPagoRow> metodos;  // the active methods the terminal read
};

// The sale record of a terminal tab: its lines as they are (exact decimals),
// the charged total unrounded (the store rounds it once), the payment method
// by name among `metodos` (none when it is not among them).
SaleRecord sale_record_of(const SaleTab& tab, const CheckoutContext& context);

// Business rules of a sale (stock, credit limit, a client for every sale)
// before SaleRepository writes it.
class SaleService final : public BaseService {
  public:
    using BaseService::BaseService;

    // (true, sale code) or (false, message); nothing is written on refusal.
    Result process_sale(const SaleRecord& venta);
    // The same, with what became of the sale (registered, refused, failed
    // with nothing written, or unconfirmed) and the identity it went under.
    SaleAnswer process_sale_answer(const SaleRecord& venta);
    // Id of the walk-in client "Publico", created when there is none.
    std::int64_t _ensure_public_client();

  private:
    // The date the sale's rate applies from, as the sale stores it.
    std::string rate_date(const SaleRecord& venta);
};

}  // namespace pos
