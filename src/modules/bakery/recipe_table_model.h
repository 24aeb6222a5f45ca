#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "core/records/bakery_rows.h"

namespace pos {

// The recipe being edited, one row per ingredient line in the order added:
// name, quantity with its unit, unit cost, line subtotal (bold) and the
// column of the "✕" that removes the line.
class RecipeTableModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { INGREDIENTE, CANTIDAD, COSTO_UNIT, SUBTOTAL, QUITAR, COLUMN_COUNT };

    explicit RecipeTableModel(QObject* parent = nullptr);

    static int column_width(int column);

    void set_lines(std::vector<RecetaIngrediente> lines);
    void append(RecetaIngrediente line);
    void remove(int row);
    const std::vector<RecetaIngrediente>& lines() const { return lines_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    QString text(const RecetaIngrediente& line, int column) const;

    std::vector<RecetaIngrediente> lines_;
};

}  // namespace pos
