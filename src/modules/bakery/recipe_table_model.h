#pragma once

#include <QAbstractTableModel>
#include <vector>
#include "components/column_table_model.h"
#include "core/records/bakery_rows.h"

namespace pos {

// The recipe being edited, one row per ingredient line in the order added:
// name, quantity with its unit, unit cost, line subtotal (bold) and the
// column of the "✕" that removes the line.
class RecipeTableModel final : public RowTableModel<RecetaIngrediente> {
    Q_OBJECT
  public:
    enum Column { INGREDIENTE, CANTIDAD, COSTO_UNIT, SUBTOTAL, QUITAR, COLUMN_COUNT };

    explicit RecipeTableModel(QObject* parent = nullptr);

    static int column_width(int column);

    // The lines with one more at the end, or one fewer (a row out of range
    // changes nothing); the view is told by a reset.
    void append(RecetaIngrediente line);
    void remove(int row);

  private:
    QString text(const RecetaIngrediente& line, int column) const override;
    QVariant cell_role(int row, int column, int role) const override;
};

}  // namespace pos
