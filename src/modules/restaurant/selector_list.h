#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "core/records/product_rows.h"

namespace pos {

class ProductCatalogue;

// The product selector's rows: the products in stock whose name contains the
// search, in catalogue order, pointing into the catalogue they came from
// (which the model keeps alive).
class SelectorModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    // "Stock: {stock} {unit} | {sale price}".
    static constexpr int DetailsRole = Qt::UserRole + 1;

    explicit SelectorModel(QObject* parent = nullptr);

    void show_matches(std::shared_ptr<const ProductCatalogue> catalogue, const std::string& search);
    const ProductRow& product(int row) const { return *rows_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    std::shared_ptr<const ProductCatalogue> catalogue_;
    std::vector<const ProductRow*> rows_;
};

// Draws a row (name bold 12, the details 11 in TEXT_SECONDARY) with its
// "+ AÑADIR" button at the right, and tells when that button is clicked.
class SelectorRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    static constexpr int ROW_HEIGHT = 58;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Where a row of `row_rect` draws its button (80 x 30).
    static QRect button_rect(const QRect& row_rect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  signals:
    void add_clicked(int row);

  protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

}  // namespace pos
