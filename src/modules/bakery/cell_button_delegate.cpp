/*
 * Draws a table cell as a rounded button and reports clicks on it, without creating a widget per
 * row. Painting and hit testing both derive the button's rectangle from centred_button, so the
 * area that reacts is the area drawn. The free functions take size, text and look as arguments and
 * keep no state.
 */
#include "modules/bakery/cell_button_delegate.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

constexpr int BUTTON_PADDING = 8;

// Measuring and painting share this font; with different ones the fitted width would not match the
// drawn text.
QFont button_font() { return Theme::font(Theme::FONT_SIZE_SMALL, true); }

}  // namespace

QSize fitted_cell_button(const QString& text, int height) {
    // A text 40 pixels wide gives a button 56 wide, with 8 of padding on either side.
    return QSize(QFontMetrics(button_font()).horizontalAdvance(text) + 2 * BUTTON_PADDING, height);
}

void paint_cell_button(QPainter* painter, const QRect& rect, const QString& text,
                       const CellButtonLook& look, bool hovered) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme_color(hovered ? look.hover : look.fill));
    painter->drawRoundedRect(rect, Theme::INPUT_CORNER_RADIUS, Theme::INPUT_CORNER_RADIUS);
    painter->setPen(QColor(Qt::white));
    painter->setFont(button_font());
    painter->drawText(rect, Qt::AlignCenter, text);
    painter->restore();
}

QRect centred_button(const QRect& cell, QSize size) {
    // The size is cut to the cell: a 28 by 28 button in a cell 20 high becomes 28 by 20.
    QRect r(QPoint(0, 0), size.boundedTo(cell.size()));
    r.moveCenter(cell.center());
    return r;
}

CellButtonDelegate::CellButtonDelegate(CellButtonLook look, QObject* parent)
    : QStyledItemDelegate(parent), look_(look) {}

void CellButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QRect button = centred_button(option.rect, look_.size);
    const bool hovered = (option.state & QStyle::State_MouseOver) != 0;
    paint_cell_button(painter, button, index.data().toString(), look_, hovered);
}

bool CellButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left release inside the button counts; one elsewhere in the cell goes to the base
        // class.
        if (mouse->button() == Qt::LeftButton &&
            centred_button(option.rect, look_.size).contains(mouse->position().toPoint())) {
            emit clicked(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace pos
