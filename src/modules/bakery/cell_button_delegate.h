#pragma once

#include <QSize>
#include <QStyledItemDelegate>

namespace pos {

// Colours and size of a button drawn inside a list or table cell.
struct CellButtonLook {
    const char* fill;   // a Theme colour
    const char* hover;  // a Theme colour
    QSize size;
};

// Draws a small filled button with white bold text: what a row offers
// without a widget per row.
void paint_cell_button(QPainter* painter, const QRect& rect, const QString& text,
                       const CellButtonLook& look, bool hovered);

// A `height` button as wide as `text` needs in the cells' buttons' font, with
// room on both sides: a pencil or a bin comes from whatever font has it.
QSize fitted_cell_button(const QString& text, int height);

// The rectangle of a `size` button centred in `cell`.
QRect centred_button(const QRect& cell, QSize size);

// A column whose cells are one button each (the cell's text on it); a click
// on the button, not beside it, emits `clicked`. The view needs mouse
// tracking for the hover colour.
class CellButtonDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    CellButtonDelegate(CellButtonLook look, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

  signals:
    void clicked(const QModelIndex& index);

  private:
    CellButtonLook look_;
};

}  // namespace pos
