#include "qt_support/fit_checks.h"

#include <algorithm>
#include <sstream>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include "ui/theme.h"

namespace pos::test {

namespace {

// Rounding of glyph edges and of a style's half pixels; a real cut is more.
constexpr int SLACK = 1;
// A line's height holds leading below the glyphs: a label a pixel or two
// lower than its font's line still shows its letters whole.
constexpr int LINE_SLACK = 2;

// The scroll area `w` is the view of, if it is one.
const QAbstractScrollArea* area_viewed_by(const QWidget* w) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    return area != nullptr && area->viewport() == w ? area : nullptr;
}

// Where a widget shows within its window: its whole rectangle, the part in
// sight, and whether a frame (any ancestor but a scroll area's view) takes
// away some of it. A scroll area that cannot scroll sideways is a frame
// sideways; what lies beyond a view is scrolled away, so the ancestors of a
// view only cut what the view shows.
struct Sight {
    QRect whole;
    QRect in_view;
    bool cut_by_frame = false;
};

Sight sight_of(const QWidget* w, const QWidget* window) {
    const QRect whole(w->mapTo(window, QPoint(0, 0)), w->size());
    Sight s{whole, whole, false};
    for (const QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
        const QRect box(p->mapTo(window, QPoint(0, 0)), p->size());
        QRect kept = s.in_view & box;
        if (const QAbstractScrollArea* area = area_viewed_by(p)) {
            if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                (kept.left() != s.in_view.left() || kept.right() != s.in_view.right()))
                s.cut_by_frame = true;
        } else if (kept != s.in_view) {
            s.cut_by_frame = true;
        }
        s.in_view = kept;
        if (p == window) break;
    }
    return s;
}

std::string describe(const QWidget* w, const QString& text) {
    std::ostringstream out;
    out << w->metaObject()->className() << " "
        << (w->objectName().isEmpty() ? std::string("(sin nombre)") : w->objectName().toStdString())
        << " '" << text.simplified().toStdString() << "'";
    return out.str();
}

std::string needs(const QWidget* w, const QString& text, int need, int has, const char* what) {
    std::ostringstream out;
    out << describe(w, text) << ": needs " << need << " px " << what << ", has " << has;
    return out.str();
}

void check_label(const QLabel* l, std::vector<std::string>& out) {
    if (l->text().isEmpty() || !l->pixmap().isNull()) return;
    if (l->wordWrap()) {
        const int word = l->minimumSizeHint().width();
        if (word > l->width() + SLACK) out.push_back(needs(l, l->text(), word, l->width(), "wide"));
        const int tall = l->heightForWidth(l->width());
        if (tall > l->height() + LINE_SLACK)
            out.push_back(needs(l, l->text(), tall, l->height(), "high"));
        return;
    }
    const QSize hint = l->sizeHint();
    if (hint.width() > l->width() + SLACK)
        out.push_back(needs(l, l->text(), hint.width(), l->width(), "wide"));
    if (hint.height() > l->height() + LINE_SLACK)
        out.push_back(needs(l, l->text(), hint.height(), l->height(), "high"));
}

void check_button(const QAbstractButton* b, std::vector<std::string>& out) {
    if (b->text().isEmpty()) return;
    if (const auto* tool = qobject_cast<const QToolButton*>(b);
        tool != nullptr && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    const int need = b->sizeHint().width();
    if (need > b->width() + SLACK) out.push_back(needs(b, b->text(), need, b->width(), "wide"));
    const int line = b->fontMetrics().height();
    if (line > b->height() + LINE_SLACK)
        out.push_back(needs(b, b->text(), line, b->height(), "high"));
}

void check_tab_bar(const QTabBar* bar, std::vector<std::string>& out) {
    const bool across =
        bar->shape() == QTabBar::RoundedNorth || bar->shape() == QTabBar::RoundedSouth ||
        bar->shape() == QTabBar::TriangularNorth || bar->shape() == QTabBar::TriangularSouth;
    const int need = across ? bar->sizeHint().width() : bar->sizeHint().height();
    const int has = across ? bar->width() : bar->height();
    if (need <= has + SLACK) return;
    QStringList tabs;
    for (int i = 0; i < bar->count(); ++i) tabs << bar->tabText(i);
    out.push_back(needs(bar, tabs.join(QStringLiteral(" | ")), need, has, "for its tabs"));
}

// The room an entry leaves for its text: its contents less the side buttons
// (clear, actions) and the two pixels QLineEdit keeps on each side.
int text_room(const QLineEdit* e) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth =
        e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    r = r.marginsRemoved(e->textMargins());
    for (const QToolButton* side : e->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (!side->isVisible()) continue;
        if (side->geometry().center().x() < e->width() / 2)
            r.setLeft(std::max(r.left(), side->geometry().right() + 1));
        else
            r.setRight(std::min(r.right(), side->geometry().left() - 1));
    }
    return r.width() - 4;
}

void check_entry(const QLineEdit* e, std::vector<std::string>& out) {
    if (!e->text().isEmpty() || e->placeholderText().isEmpty()) return;
    const int need = e->fontMetrics().horizontalAdvance(e->placeholderText());
    const int has = text_room(e);
    if (need > has + SLACK)
        out.push_back(needs(e, e->placeholderText(), need, has, "for its hint"));
}

void check_combo(const QComboBox* c, std::vector<std::string>& out) {
    if (c->isEditable() || c->currentText().isEmpty()) return;
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = false;
    opt.currentText = c->currentText();
    opt.currentIcon = c->itemIcon(c->currentIndex());
    opt.iconSize = c->iconSize();
    const QFontMetrics fm = c->fontMetrics();
    QSize text(fm.horizontalAdvance(c->currentText()), fm.height());
    if (!opt.currentIcon.isNull()) text.rwidth() += c->iconSize().width() + 4;
    const int need = c->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, c).width();
    if (need > c->width() + SLACK)
        out.push_back(needs(c, c->currentText(), need, c->width(), "wide"));
}

// The room a heading needs as the table style draws it (bold 11 with 10
// pixels each side): QHeaderView's own size hint measures the widget's font.
int heading_width(const QString& text) {
    constexpr int HEADING_PADDING = 10;
    return QFontMetrics(Theme::font(11, true)).horizontalAdvance(text) + 2 * HEADING_PADDING;
}

// Headings and the cells of the rows in sight as the table's text delegate
// draws them: on one line, or wrapped within the row's height where the
// table wraps its words. A column with a delegate of its own (a button, a
// picture) is that delegate's business.
void check_table(const QTableView* t, std::vector<std::string>& out) {
    const QAbstractItemModel* model = t->model();
    if (model == nullptr) return;
    const QHeaderView* head = t->horizontalHeader();
    const int first = std::max(0, t->rowAt(0));
    int last = t->rowAt(t->viewport()->height() - 1);
    if (last < 0) last = model->rowCount() - 1;
    for (int col = 0; col < model->columnCount(); ++col) {
        if (t->isColumnHidden(col)) continue;
        const int x = t->columnViewportPosition(col);
        if (x >= t->viewport()->width() || x + t->columnWidth(col) <= 0) continue;
        const QString heading = model->headerData(col, Qt::Horizontal).toString();
        if (head->isVisible() && !heading.isEmpty() &&
            heading_width(heading) > head->sectionSize(col) + SLACK)
            out.push_back(needs(t, QStringLiteral("heading ") + heading, heading_width(heading),
                                head->sectionSize(col), "wide"));
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = model->index(row, col);
            const QString text = index.data(Qt::DisplayRole).toString();
            const auto* delegate = qobject_cast<const QStyledItemDelegate*>(t->itemDelegate());
            if (text.isEmpty() || delegate == nullptr || t->itemDelegateForColumn(col) != nullptr)
                continue;
            QStyleOptionViewItem opt;
            opt.initFrom(t->viewport());
            opt.widget = t;
            opt.font = t->font();
            opt.fontMetrics = t->fontMetrics();
            opt.rect = t->visualRect(index);
            if (t->wordWrap()) opt.features |= QStyleOptionViewItem::WrapText;
            const QSize need = delegate->sizeHint(opt, index);
            // The view elides a cell's text the moment it is wider than the
            // cell less its grid line: no slack.
            const int has = t->columnWidth(col) - (t->showGrid() ? 1 : 0);
            if (need.width() > has)
                out.push_back(needs(t, text, need.width(), has, "wide in its cell"));
            else if (need.height() > t->rowHeight(row) + LINE_SLACK)
                out.push_back(needs(t, text, need.height(), t->rowHeight(row), "high in its cell"));
        }
    }
}

void check_one(const QWidget* w, std::vector<std::string>& out) {
    if (const auto* l = qobject_cast<const QLabel*>(w))
        check_label(l, out);
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        check_button(b, out);
    else if (const auto* bar = qobject_cast<const QTabBar*>(w))
        check_tab_bar(bar, out);
    else if (const auto* e = qobject_cast<const QLineEdit*>(w))
        check_entry(e, out);
    else if (const auto* c = qobject_cast<const QComboBox*>(w))
        check_combo(c, out);
    else if (const auto* t = qobject_cast<const QTableView*>(w))
        check_table(t, out);
}

bool shows_text(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QTableView*>(w);
}

bool is_control(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}

// The parts of a composite control (a drop-down's own entry, a tab bar's
// arrows, an entry's side buttons) belong to it, not to the window.
bool part_of_a_control(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QTabBar*>(p) ||
            qobject_cast<const QLineEdit*>(p) || qobject_cast<const QAbstractButton*>(p))
            return true;
    return false;
}

}  // namespace

std::vector<std::string> cut_texts(const QWidget* window) {
    std::vector<std::string> out;
    if (window == nullptr) return {"no window"};
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // A window owned by this one (a module window, a dialog) is checked on its own.
        if (w->window() != window || !w->isVisibleTo(window) || !shows_text(w) ||
            part_of_a_control(w, window))
            continue;
        const Sight s = sight_of(w, window);
        if (s.in_view.isEmpty()) continue;  // scrolled away
        check_one(w, out);
        if (s.cut_by_frame) {
            QString text;
            if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
            if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
            out.push_back(describe(w, text) + ": cut off by its frame");
        }
    }
    return out;
}

std::vector<std::string> controls_out_of_sight(const QWidget* form, bool buttons_only) {
    std::vector<std::string> out;
    if (form == nullptr) return {"no form"};
    for (const QWidget* w : form->findChildren<QWidget*>()) {
        if (w->window() != form->window() || !w->isVisibleTo(form) || !is_control(w) ||
            part_of_a_control(w, form) || (buttons_only && !qobject_cast<const QPushButton*>(w)))
            continue;
        const Sight s = sight_of(w, form);
        if (s.in_view == s.whole) continue;
        QString text;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
        if (const auto* e = qobject_cast<const QLineEdit*>(w)) text = e->accessibleName();
        if (const auto* c = qobject_cast<const QComboBox*>(w)) text = c->accessibleName();
        std::ostringstream line;
        line << describe(w, text) << ": " << s.in_view.height() << " of " << s.whole.height()
             << " px high and " << s.in_view.width() << " of " << s.whole.width()
             << " px wide in sight";
        out.push_back(line.str());
    }
    return out;
}

bool wholly_in_sight(const QWidget* w, const QWidget* within) {
    const Sight s = sight_of(w, within);
    return s.in_view == s.whole;
}

::testing::AssertionResult lies_on_screen(const QWidget* window) {
    if (window == nullptr) return ::testing::AssertionFailure() << "no window";
    const QScreen* screen = window->screen();
    if (screen == nullptr) return ::testing::AssertionFailure() << "no screen";
    const QRect room = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (room.contains(frame)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << window->metaObject()->className() << " " << window->objectName().toStdString() << " '"
           << window->windowTitle().toStdString() << "' at " << frame.x() << "," << frame.y() << " "
           << frame.width() << " x " << frame.height() << " runs off the screen's " << room.width()
           << " x " << room.height();
}

std::string listed(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

}  // namespace pos::test
