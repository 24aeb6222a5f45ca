#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "components/column_table_model.h"
#include "core/documents/sale_summary.h"

namespace pos {

// The sales list as the history and the report preview show it: the same
// six columns, with their own headings, widths, alignment and money form.
// "MÉTODO" names the methods the sale was paid by; a sale without a known
// rate shows "---" for bolívares.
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
