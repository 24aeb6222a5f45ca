#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "components/column_table_model.h"
#include "core/base/money.h"
#include "core/db/db_value.h"

namespace pos {

// One row of the sales list (get_sales), typed.
struct SaleSummary {
    std::string venta_codigo;
    std::string fecha_completa;
    std::string usuario_nombre;
    Money venta_total;
    Money total_bs;  // venta_total × the sale's own rate, rounded to cents
    std::string venta_tipo;
    Rate tasa_cambio = ONE_TO_ONE_RATE;

    // Throws std::out_of_range or std::invalid_argument for a record that
    // is not a sale list row.
    static SaleSummary from_record(const RowRecord& record);
    friend bool operator==(const SaleSummary&, const SaleSummary&) = default;
};

std::vector<SaleSummary> sale_summaries(const std::vector<RowRecord>& records);

struct SaleTotals {
    Money usd;
    Money bs;
    std::size_t count = 0;
    friend bool operator==(const SaleTotals&, const SaleTotals&) = default;
};

// Both sums rounded to cents after every addition, in list order; the
// bolívar one from each sale's exact total × rate.
SaleTotals running_totals(const std::vector<SaleSummary>& rows);

// The sales list as the history and the report preview show it: the same
// six columns, with their own headings, widths, alignment and money form.
class SaleListModel final : public RowTableModel<SaleSummary> {
    Q_OBJECT
  public:
    enum Column { CODIGO, FECHA, CAJERO, USD, BS, METODO, COLUMN_COUNT };
    // preview: the letter-size report ("USD" 15.50); history: the screen
    // list ("TOTAL USD" $ 15.50).
    enum class Style { preview, history };

    explicit SaleListModel(Style style, QObject* parent = nullptr);

    int column_width(int column) const;

  private:
    QString text(const SaleSummary& row, int column) const override;

    Style style_;
};

}  // namespace pos
