#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/base/payment.h"
#include "core/db/db_value.h"
#include "core/documents/sale_summary.h"
#include "ui/icon_renderer.h"
#include "ui/modal_dialog.h"

namespace pos {

class DatabaseManager;
class SaleItemsModel;

// "Detalle de Venta: {code}": one registered sale with its lines and how it
// was paid (each payment line, its reference, the IGTF and the change), from
// which its ticket is written again (at the sale's own rate) and the sale is
// voided; deleted() once the sale is gone (voided here or elsewhere).
//
// Object names: "lbl_venta_codigo", "lbl_fecha", "lbl_cajero", "lbl_cliente",
// "lbl_metodo", "tabla_detalle", "lbl_total_usd", "lbl_total_bs", "box_pagos"
// (with "lbl_pago_<i>" and "lbl_pago_monto_<i>" per line, "lbl_igtf" and
// "lbl_cambio" when there are), "btn_reimprimir", "btn_anular".
class SaleDetailDialog final : public ModalDialog {
    Q_OBJECT
  public:
    // `venta`: the sale header (get_sale_by_code); `items` its lines;
    // `pagos` its payment lines.
    SaleDetailDialog(QWidget* parent, DatabaseManager& db, const RowRecord& venta,
                     const std::vector<RowRecord>& items, std::vector<PaymentLine> pagos);

    void reimprimir_ticket();
    void anular_venta();

    SaleItemsModel* model() const { return model_; }

    // Wide enough for a product's whole name beside its figures.
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 650;

  private:
    void build_ui();
    QWidget* build_facts(QWidget* parent);
    QWidget* build_lines(QWidget* parent);
    QWidget* build_totals(QWidget* parent);
    QWidget* build_payments(QWidget* parent);
    QWidget* build_buttons(QWidget* parent);
    // After a refused void: when the sale no longer exists, the window has
    // nothing left to show.
    void close_if_gone();
    void close_as_gone();

    DatabaseManager& db_;
    IconRenderer icon_factory_;
    std::int64_t venta_id_ = 0;
    std::string codigo_;
    std::string fecha_;
    std::string cajero_;
    std::string cliente_;
    std::string tipo_;
    Money total_;
    Rate tasa_;  // not known: no bolívar figures
    // How it was paid; the summary's method text comes from it.
    SaleSummary pago_;
    SaleItemsModel* model_ = nullptr;
};

}  // namespace pos
