#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "core/repositories/product_repository.h"

namespace pos {

// The category list as the category screen shows it: id, name, location,
// every column centred, in the order the store returned.
class CategoryTableModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { ID, NOMBRE, UBICACION, COLUMN_COUNT };

    explicit CategoryTableModel(QObject* parent = nullptr);

    void set_rows(std::vector<CategoryRow> rows);
    const CategoryRow& category(int row) const { return rows_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<CategoryRow> rows_;
};

}  // namespace pos
