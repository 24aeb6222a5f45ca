/*
 * Paints the product cards of the grid and splits long names to fit them. For each visible item
 * the view calls paint, which works from the outside in: the framed card, the button area, then
 * the texts, read from the model through the ProductGrid roles. name_lines decides how many lines
 * the name takes, and that sets the spacing of the text below it. The cell size comes from the
 * grid through set_cell_size, and sizeHint hands it back unchanged.
 */
#include "modules/pos/product_card_delegate.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "modules/pos/product_grid.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

ProductCardDelegate::ProductCardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QStringList ProductCardDelegate::name_lines(const QFont& font, const QString& name, int width) {
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(name) <= width) return {name};
    QTextLayout layout(name, font);
    layout.beginLayout();
    // Only the first line is laid out, since all that is needed is where it breaks; the remainder
    // is elided as a whole.
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    layout.endLayout();
    // At least one character goes to the first line, even if the layout reports an empty one.
    const int cut = std::max(1, first.textLength());
    const QString rest = name.mid(cut).trimmed();
    const QString head = name.left(cut).trimmed();
    // A single word wider than the card has no place to break, so nothing is left over and it is
    // elided on one line.
    if (rest.isEmpty()) return {metrics.elidedText(head, Qt::ElideRight, width)};
    return {metrics.elidedText(head, Qt::ElideRight, width),
            metrics.elidedText(rest, Qt::ElideRight, width)};
}

QSize ProductCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return cell_;
}

void ProductCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The view uses the same painter for other items, so pens, brushes and fonts set here must be
    // undone by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);

    // Half of GAP goes on each side, so two neighbours with 5 pixels each stand 10 apart.
    // Subtracting the half from GAP keeps the total right for an odd value: 7 would split into 3
    // and 4.
    const QRect card = option.rect.adjusted(GAP / 2, GAP / 2, -(GAP - GAP / 2), -(GAP - GAP / 2));
    // The shadow card: white with the highlighted 2-pixel frame, rounded.
    constexpr qreal frame = 2.0;
    painter->setPen(QPen(theme_color(Theme::ACCENT), frame));
    painter->setBrush(theme_color(Theme::BG_SECONDARY));
    // A pen is centred on its path, so moving the path in by half the frame, 1 pixel, keeps the
    // stroke inside the card.
    painter->drawRoundedRect(QRectF(card).adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2),
                             Theme::CORNER_RADIUS, Theme::CORNER_RADIUS);

    // The button-like area; hover (and the keyboard's current card) lights it.
    const QRect button = card.adjusted(CARD_PADDING, CARD_PADDING, -CARD_PADDING, -CARD_PADDING);
    const bool hover = option.state.testFlag(QStyle::State_MouseOver);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The current card is marked only while the view itself has the keyboard focus; without a view
    // it is never marked.
    const bool current =
        option.state.testFlag(QStyle::State_HasFocus) && view != nullptr && view->hasFocus();
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme_color(hover || current ? Theme::BG_ACCENT : Theme::BG_SECONDARY));
    painter->drawRoundedRect(button, Theme::CORNER_RADIUS - 2, Theme::CORNER_RADIUS - 2);
    if (current) {
        painter->setPen(QPen(theme_color(Theme::BORDER_STRONG), 1));
        painter->setBrush(Qt::NoBrush);
        // The half-pixel inset puts the 1-pixel line on the pixel centres, which keeps its
        // straight edges sharp.
        painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5),
                                 Theme::CORNER_RADIUS - 2, Theme::CORNER_RADIUS - 2);
    }

    constexpr int inset = 8;
    const QFont main_font = Theme::font(12, true);
    const QStringList name = name_lines(main_font, index.data(ProductGrid::NameRole).toString(),
                                        button.width() - 2 * inset);
    // A two-line name takes the blank line that otherwise sets it apart.
    const QString gap = name.size() > 1 ? QStringLiteral("\n") : QStringLiteral("\n\n");
    painter->setFont(main_font);
    painter->setPen(theme_color(Theme::TEXT_PRIMARY));
    // Name and details are drawn as one centred block. Details hold a price line and a stock line,
    // so both cases come to four lines: name, blank, price, stock, or two name lines, price,
    // stock.
    painter->drawText(
        button.adjusted(inset, 0, -inset, 0), Qt::AlignCenter,
        name.join(QLatin1Char('\n')) + gap + index.data(ProductGrid::DetailsRole).toString());

    const QFont category_font = Theme::font(8, true);
    painter->setFont(category_font);
    painter->setPen(theme_color(Theme::PRIMARY));
    // Category and unit share this rectangle at opposite corners, each elided to half its width.
    // In a 200-pixel cell the card is 190 wide, the button 178 and this rectangle 162, which
    // leaves 81 for each text.
    const QRect corner = button.adjusted(inset, 4, -inset, -4);
    painter->drawText(corner, Qt::AlignLeft | Qt::AlignTop,
                      QFontMetrics(category_font)
                          .elidedText(index.data(ProductGrid::CategoryRole).toString(),
                                      Qt::ElideRight, corner.width() / 2));

    const QFont unit_font = Theme::font(9);
    painter->setFont(unit_font);
    painter->setPen(theme_color(Theme::TEXT_MUTED));
    painter->drawText(
        corner, Qt::AlignRight | Qt::AlignBottom,
        QFontMetrics(unit_font).elidedText(index.data(ProductGrid::UnitRole).toString(),
                                           Qt::ElideRight, corner.width() / 2));
    painter->restore();
}

}  // namespace pos
