/*
 * Draws each saved recipe as a card with two painted buttons and turns mouse releases on them into
 * signals. No button widgets exist: load_button() and delete_button() compute the rectangles from
 * the item's rectangle, and both paint() and editorEvent() ask them, so what is drawn and what
 * reacts stay the same area. A change of margins or button sizes therefore belongs in the shared
 * geometry helpers, not in either caller.
 */
#include "modules/bakery/recipe_card_delegate.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "modules/bakery/cell_button_delegate.h"
#include "modules/bakery/recipe_summary_model.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

constexpr int MARGIN = 4;      // between cards
constexpr int PADDING = 12;    // inside a card
constexpr int BUTTON_GAP = 6;  // between the two buttons

constexpr int BUTTON_HEIGHT = 28;
const QString LOAD_TEXT = QStringLiteral("✎ Cargar");
const CellButtonLook DELETE_LOOK{Theme::DANGER, Theme::DANGER_HOVER, QSize(30, BUTTON_HEIGHT)};

// Measured, not fixed: the text shows whole on it in the font at hand.
CellButtonLook load_look() {
    // A function and not a constant like DELETE_LOOK: fonts can be measured only once the
    // application object exists, which is later than constants at namespace scope are built.
    return {Theme::SUCCESS, Theme::SUCCESS_HOVER, fitted_cell_button(LOAD_TEXT, BUTTON_HEIGHT)};
}

QRect card_rect(const QRect& item) { return item.adjusted(MARGIN, MARGIN, -MARGIN, -MARGIN); }

// Places a button `right_offset` pixels left of the card's inner right edge, centred vertically.
// QRect::right() is the last pixel inside, hence the + 1. For an item at (0, 0) of 400 x 62 the
// card spans x 4 to 395; the 30 wide delete button starts at 395 - 12 - 0 - 30 + 1 = 354 and ends
// at 383, which leaves 12 pixels of padding.
QRect button_at_right(const QRect& item, int right_offset, QSize size) {
    const QRect card = card_rect(item);
    const int x = card.right() - PADDING - right_offset - size.width() + 1;
    const int y = card.center().y() - size.height() / 2;
    return QRect(QPoint(x, y), size);
}

// The event type is checked first because only then is the cast to QMouseEvent valid. Presses and
// other mouse buttons do not count.
bool released_in(QEvent* event, const QRect& rect) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    return mouse->button() == Qt::LeftButton && rect.contains(mouse->position().toPoint());
}

}  // namespace

QRect RecipeCardDelegate::delete_button(const QRect& item) {
    return button_at_right(item, 0, DELETE_LOOK.size);
}

QRect RecipeCardDelegate::load_button(const QRect& item) {
    // The offset is the delete button's width plus the gap, 30 + 6 = 36, so the two rectangles
    // cannot overlap.
    return button_at_right(item, DELETE_LOOK.size.width() + BUTTON_GAP, load_look().size);
}

void RecipeCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QRect card = card_rect(option.rect);
    // The view uses the same painter for other items, so pen, brush, font and render hint are put
    // back by restore() before the buttons are drawn.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme_color(Theme::BG_ACCENT));
    painter->drawRoundedRect(card, Theme::CORNER_RADIUS, Theme::CORNER_RADIUS);

    // The text gets what the load button leaves, with PADDING on both sides. At CARD_HEIGHT 62 the
    // card is 54 high and the text area 38, so name and detail take 19 each; with an odd height
    // the detail line gets the extra pixel.
    const QRect load = load_button(option.rect);
    QRect text_area(card.left() + PADDING, card.top() + 8, load.left() - card.left() - 2 * PADDING,
                    card.height() - 16);
    const QRect name_area(text_area.left(), text_area.top(), text_area.width(),
                          text_area.height() / 2);
    const QRect detail_area(text_area.left(), name_area.bottom() + 1, text_area.width(),
                            text_area.height() - name_area.height());
    painter->setPen(theme_color(Theme::TEXT_PRIMARY));
    painter->setFont(Theme::font(13, true));
    // Elided to the name's own width, so a long name ends in an ellipsis instead of running under
    // the button. The font must be set before this, since fontMetrics() measures the current one.
    painter->drawText(name_area, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight,
                                                        name_area.width()));
    painter->setPen(theme_color(Theme::TEXT_SECONDARY));
    painter->setFont(Theme::font(Theme::FONT_SIZE_SMALL));
    painter->drawText(detail_area, Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(RecipeSummaryModel::DETAIL_ROLE).toString());
    painter->restore();

    // option.rect is in the viewport's coordinates.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // State_MouseOver covers the whole card, so the pointer's position decides which button is
    // lit. Without a view the point (-1, -1) stands for a pointer that is nowhere.
    const QPoint pointer = view ? view->viewport()->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    const bool over_item = (option.state & QStyle::State_MouseOver) != 0;
    paint_cell_button(painter, load, LOAD_TEXT, load_look(), over_item && load.contains(pointer));
    const QRect del = delete_button(option.rect);
    paint_cell_button(painter, del, QStringLiteral("🗑"), DELETE_LOOK,
                      over_item && del.contains(pointer));
}

QSize RecipeCardDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // The width stays the base class's; the height is fixed, so a long name or a larger font does
    // not stretch the card.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), CARD_HEIGHT);
}

bool RecipeCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    // True tells the view that the release was used up here. Releases elsewhere on the card go on
    // to the base class.
    if (released_in(event, load_button(option.rect))) {
        emit load_clicked(index);
        return true;
    }
    if (released_in(event, delete_button(option.rect))) {
        emit delete_clicked(index);
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace pos
