#pragma once

#include <QStyledItemDelegate>

namespace pos {

// A saved recipe drawn as a card (BG_ACCENT): its name (bold 13) over its
// detail line (11, TEXT_SECONDARY), and at the right the buttons "✎ Cargar"
// (SUCCESS, 70 x 28) and "🗑" (DANGER, 30 x 28).
class RecipeCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int CARD_HEIGHT = 62;

    // Where the two buttons of the card in `item` lie.
    static QRect load_button(const QRect& item);
    static QRect delete_button(const QRect& item);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

  signals:
    void load_clicked(const QModelIndex& index);
    void delete_clicked(const QModelIndex& index);
};

}  // namespace pos
