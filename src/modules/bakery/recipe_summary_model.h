#pragma once

#include <vector>

#include <QAbstractListModel>

#include "core/records/bakery_rows.h"

namespace pos {

// The saved recipes as the "Gestión de Recetas" window lists them: the
// recipe name and, under DETAIL_ROLE, "Precio Venta: {price} | {n}
// Ingredientes".
class RecipeSummaryModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    static constexpr int DETAIL_ROLE = Qt::UserRole + 1;

    explicit RecipeSummaryModel(QObject* parent = nullptr);

    void set_rows(std::vector<RecetaResumen> rows);
    const std::vector<RecetaResumen>& rows() const { return rows_; }

    // The detail line; a recipe whose product is gone has no price to show.
    static QString detail(const RecetaResumen& r);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    std::vector<RecetaResumen> rows_;
};

}  // namespace pos
