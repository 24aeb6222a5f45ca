#pragma once

#include <vector>

#include "components/column_table_model.h"
#include "core/records/product_rows.h"

namespace pos {

// The category list as the category screen shows it: id, name, location,
// every column centred, in the order the store returned.
class CategoryTableModel final : public RowTableModel<CategoryRow> {
    Q_OBJECT
  public:
    enum Column { ID, NOMBRE, UBICACION, COLUMN_COUNT };

    explicit CategoryTableModel(QObject* parent = nullptr);

  private:
    QString text(const CategoryRow& row, int column) const override;
};

}  // namespace pos
