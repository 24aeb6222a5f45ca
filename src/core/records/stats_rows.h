#pragma once

#include <cstdint>
#include <string>

#include "core/base/money.h"

namespace pos {

// Today's figures for the dashboard cards.
struct DailyStats {
    Money total_usd;                // today's sales, rounded to cents
    Money total_bs;                 // total_usd times the given rate, rounded to cents
    std::int64_t ventas_count = 0;  // number of today's sales
    std::int64_t stock_alerta = 0;  // products with stock below LOW_STOCK_THRESHOLD
    std::int64_t cxc_hoy = 0;       // always 0
    friend bool operator==(const DailyStats&, const DailyStats&) = default;
};

// One point of the sales trend: "dd/mm" and that day's total.
struct DaySalesRow {
    std::string dia;
    Money total;
    friend bool operator==(const DaySalesRow&, const DaySalesRow&) = default;
};

// How often one way of paying was used: the payment lines of a method, or
// the sales on credit ("Crédito").
struct PaymentCountRow {
    std::string nombre;
    std::int64_t cantidad = 0;
    friend bool operator==(const PaymentCountRow&, const PaymentCountRow&) = default;
};

}  // namespace pos
