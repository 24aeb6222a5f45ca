#pragma once

#include <QStyledItemDelegate>

namespace pos {

// Draws a debtor of DebtorListModel as a bordered card: the name (bold 13)
// over "Deuda: ..." (12, DANGER). The selected card has the accent frame.
class DebtorCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    static constexpr int CARD_HEIGHT = 64;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace pos
