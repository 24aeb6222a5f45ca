#pragma once

#include <QSize>
#include <QStringList>
#include <QStyledItemDelegate>

namespace pos {

// Draws one product card: a shadow card holding a button-like area with the
// name, the price and the stock, the category in the upper left corner and
// the unit in the lower right one.
class ProductCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    // Height of the button-like area, and the card's space around it.
    static constexpr int BUTTON_HEIGHT = 120;
    static constexpr int CARD_PADDING = 6;
    // Space between neighbouring cards.
    static constexpr int GAP = 10;
    static constexpr int CELL_HEIGHT = BUTTON_HEIGHT + 2 * CARD_PADDING + GAP;

    explicit ProductCardDelegate(QObject* parent = nullptr);

    // Every card fills one grid cell.
    void set_cell_size(QSize size) { cell_ = size; }
    QSize cell_size() const { return cell_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A name as the card shows it in `width`: whole on one line, else wrapped
    // at a word onto a second line that is elided only when it overflows
    // (the brand at the end is what tells like products apart).
    static QStringList name_lines(const QFont& font, const QString& name, int width);

  private:
    QSize cell_{200, CELL_HEIGHT};
};

}  // namespace pos
