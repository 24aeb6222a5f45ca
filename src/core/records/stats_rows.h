#pragma once

#include <cstdint>
#include <string>

#include "core/base/money.h"
#include "core/base/payment.h"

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

// Number of sales of one sale type ("Contado", "Crédito").
struct SaleTypeCountRow {
    std::string venta_tipo;
    std::int64_t cantidad = 0;
    friend bool operator==(const SaleTypeCountRow&, const SaleTypeCountRow&) = default;
};

// What the sales took by one method in one currency (the dashboard's pie);
// "Crédito" stands for the sales on credit.
struct SaleMethodRow {
    std::string metodo;
    Currency moneda = Currency::usd;
    std::int64_t lineas = 0;  // payment lines (sales, for credit)
    Money monto;              // in its currency
    Money monto_usd;
    friend bool operator==(const SaleMethodRow&, const SaleMethodRow&) = default;
};

}  // namespace pos
