/*
 * Paints a debtor's row as a rounded card with the name above the debt, both read through the
 * model's roles. The layout narrows step by step from the cell to the card, the text area and its
 * two halves, using fixed insets that count on rows of CARD_HEIGHT.
 */
#include "modules/accounts_receivable/debtor_card_delegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "modules/accounts_receivable/debtor_list_model.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

constexpr int GAP = 4;       // between cards
constexpr int PADDING = 12;  // inside a card

}  // namespace

void DebtorCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Half the gap goes above and half below, so two neighbouring cards stand GAP apart. A row 64
    // high gives a card of 64 - 2 - 2 = 60.
    const QRectF card = QRectF(option.rect).adjusted(GAP, GAP / 2.0, -GAP, -GAP / 2.0);
    const bool selected = option.state & QStyle::State_Selected;
    QPainterPath path;
    // The outline is centred on the path, so the half-pixel inset keeps more of it within the
    // card.
    path.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), Theme::CORNER_RADIUS,
                        Theme::CORNER_RADIUS);
    painter->fillPath(path, theme_color(Theme::BG_SECONDARY));
    painter->setPen(QPen(theme_color(selected ? Theme::ACCENT : Theme::BORDER),
                         selected ? 2 : Theme::BORDER_WIDTH));
    painter->drawPath(path);

    const QRect text_area = card.toRect().adjusted(PADDING, 8, -PADDING, -8);
    // A card 60 high leaves 60 - 16 = 44 for text, 22 per line. The debt line takes the remainder,
    // so an odd height loses no pixel.
    const int half = text_area.height() / 2;
    const QRect name_rect(text_area.left(), text_area.top(), text_area.width(), half);
    const QRect debt_rect(text_area.left(), text_area.top() + half, text_area.width(),
                          text_area.height() - half);

    const QFont name_font = Theme::font(Theme::FONT_SIZE_NORMAL, true);
    painter->setFont(name_font);
    painter->setPen(theme_color(Theme::TEXT_PRIMARY));
    painter->drawText(name_rect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(name_font).elidedText(index.data().toString(), Qt::ElideRight,
                                                         name_rect.width()));
    painter->setFont(Theme::font(12));
    painter->setPen(theme_color(Theme::DANGER));
    painter->drawText(debt_rect, Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(DebtorListModel::DeudaTextRole).toString());
    painter->restore();
}

QSize DebtorCardDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& /*index*/) const {
    return {option.rect.width(), CARD_HEIGHT};
}

}  // namespace pos
