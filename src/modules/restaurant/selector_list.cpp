/*
 * Supplies and draws the rows of the product selector. show_matches fills the model from a
 * catalogue, the view asks data() for the texts, and the delegate paints them beside a button that
 * is only drawn, not a widget. Clicks on it are therefore recognised in editorEvent, which emits
 * add_clicked with the row number; product() turns such a number back into the product. Row
 * numbers hold only until the next show_matches.
 */
#include "modules/restaurant/selector_list.h"

#include <QMouseEvent>
#include <QPainter>

#include "components/product_catalogue.h"
#include "core/base/constants.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

namespace {

const QString BUTTON_TEXT = QStringLiteral("+ AÑADIR");

QString details(const ProductRow& p) {
    return QStringLiteral("Stock: %1 %2 | %3")
        .arg(QString::fromStdString(card_stock_text(p.stock)), QString::fromStdString(p.unidad),
             QString::fromStdString(format_currency(p.precio_venta)));
}

}  // namespace

SelectorModel::SelectorModel(QObject* parent) : QAbstractListModel(parent) {}

// The rows are bare pointers into the catalogue, so both are replaced together between the reset
// calls, and the shared pointer keeps the products alive as long as the rows point at them. A null
// catalogue gives an empty list.
void SelectorModel::show_matches(std::shared_ptr<const ProductCatalogue> catalogue,
                                 const std::string& search) {
    beginResetModel();
    catalogue_ = std::move(catalogue);
    rows_ = catalogue_ ? catalogue_->matches(search, std::nullopt, /*names_only=*/true)
                       : std::vector<const ProductRow*>{};
    endResetModel();
}

// A list has no child rows, so a valid parent gets 0.
int SelectorModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SelectorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ProductRow& p = product(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return QString::fromStdString(p.nombre);
        case DetailsRole:
            return details(p);
        case Qt::AccessibleTextRole:
            return QString::fromStdString(p.nombre) + QStringLiteral(", ") + details(p);
        default:
            return {};
    }
}

// paint and editorEvent both take the button's place from here, which keeps the clickable area on
// the drawn one. For a row at (0, 0) of 400 x 58, right() is 399, so the button starts at x = 399
// - 12 - 80 = 307 and y = (58 - 30) / 2 = 14.
QRect SelectorRowDelegate::button_rect(const QRect& row_rect) {
    const QSize size(80, 30);
    return QRect(row_rect.right() - 12 - size.width(),
                 row_rect.top() + (row_rect.height() - size.height()) / 2, size.width(),
                 size.height());
}

QSize SelectorRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), ROW_HEIGHT);
}

void SelectorRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The view uses one painter for its rows, so the pen, brush, font and render hint set here
    // must be undone by restore().
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    const bool hover = option.state & QStyle::State_MouseOver;
    painter->fillRect(r, theme_color(hover ? Theme::BG_ACCENT : Theme::BG_SECONDARY));
    painter->setPen(theme_color(Theme::BORDER));
    painter->drawLine(r.bottomLeft(), r.bottomRight());

    const QRect button = button_rect(r);
    // The 26 is the 14 pixels of left margin plus a 12 pixel gap before the button: with the
    // button at x = 307 in a row starting at 0, the text is 281 wide.
    const QRect text_area(r.left() + 14, r.top() + 8, button.left() - r.left() - 26,
                          r.height() - 16);
    const QFont name_font = Theme::font(12, true);
    painter->setFont(name_font);
    painter->setPen(theme_color(Theme::TEXT_PRIMARY));
    // The name is measured in the font it is drawn with; otherwise the cut would not fit the text
    // area.
    const QString name = QFontMetrics(name_font).elidedText(index.data().toString(), Qt::ElideRight,
                                                            text_area.width());
    painter->drawText(text_area, Qt::AlignLeft | Qt::AlignTop, name);
    painter->setFont(Theme::font(11));
    painter->setPen(theme_color(Theme::TEXT_SECONDARY));
    painter->drawText(text_area, Qt::AlignLeft | Qt::AlignBottom,
                      index.data(SelectorModel::DetailsRole).toString());

    painter->setPen(Qt::NoPen);
    painter->setBrush(theme_color(hover ? Theme::SUCCESS_HOVER : Theme::SUCCESS));
    painter->drawRoundedRect(button, Theme::INPUT_CORNER_RADIUS, Theme::INPUT_CORNER_RADIUS);
    painter->setFont(Theme::font(10, true));
    painter->setPen(QColor(Qt::white));
    painter->drawText(button, Qt::AlignCenter, BUTTON_TEXT);
    painter->restore();
}

bool SelectorRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    // Only a left release inside the button counts as an add. Other events go on to the base
    // class.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            button_rect(option.rect).contains(mouse->position().toPoint())) {
            emit add_clicked(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace pos
