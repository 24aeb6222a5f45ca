/*
 * Collects the payment lines of a sale as rows of widgets and turns what is typed into a settled
 * tender. The typed amounts and references live only in the widgets: line_of reads one row,
 * lines_except gathers them, and settle works out the result from those lines, the change currency
 * and the fixed terms. Each edit, added or removed row, method choice or change of currency ends
 * in update_figures, which reads the rows afresh, rewrites the labels and emits changed. A row's
 * position in rows_ is its index, so handlers look it up by frame and name_rows renumbers after
 * each shift.
 */
#include "modules/pos/tender_panel.h"

#include <algorithm>
#include <utility>

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/base/constants.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

constexpr int AMOUNT_WIDTH = 130;
constexpr int ROWS_SHOWN = 3;
// Used twice, as the layout's spacing and in the height fit_rows works out, so the two stay in
// step.
constexpr int ROW_SPACING = 4;
// Fixed, so the amount column does not move when a row switches to a code of another width.
constexpr int CURRENCY_WIDTH = 34;

// Stem and position joined: "tender_line" and 2 give "tender_line_2".
QString row_name(const char* stem, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(index);
}

// A Bs figure needs a rate; without one it is not made up.
QString amount_text(Money amount, Currency moneda, Rate tasa) {
    if (moneda == Currency::bs && !tasa.known()) return QStringLiteral("Bs ---");
    return qs(format_amount(amount, moneda));
}

// The lines keep their columns whether or not a row shows its reference.
void keep_place_when_hidden(QWidget* w) {
    // sizePolicy() returns a copy, so the changed policy has to be set back on the widget to take
    // effect.
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

// One half of the change currency switch. It is checkable, and the exclusive group it joins
// unchecks the other half when this one is checked.
QPushButton* segment(QWidget* parent, QButtonGroup* group, const QString& text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setCheckable(true);
    b->setFont(Theme::font(11, true));
    b->setMinimumHeight(30);
    b->setCursor(Qt::PointingHandCursor);
    // The keyboard stays on the amounts; F4 switches.
    b->setFocusPolicy(Qt::NoFocus);
    // Inside a dialog a push button is auto-default and could take the Enter key typed in an
    // amount.
    b->setAutoDefault(false);
    Theme::set_role(b, StyleRole::segment_button);
    group->addButton(b);
    return b;
}

}  // namespace

// Builds the widgets, then opens with one row for the preferred method. With no methods the panel
// stays without rows, and methods that reach into rows_ have to allow for that.
TenderPanel::TenderPanel(QWidget* parent, const TenderTerms& terms,
                         std::vector<PaymentMethod> metodos, const PaymentMethod* first)
    : QWidget(parent), terms_(terms), metodos_(std::move(metodos)) {
    setObjectName(QStringLiteral("tender_panel"));
    // Comes first: append_row, set_change_currency and update_figures use the widgets made here
    // without a null check.
    build_ui();
    if (metodos_.empty()) {
        update_figures();
        return;
    }
    int index = 0;
    if (first != nullptr) {
        // Matched by id, not by address, since metodos_ is the panel's own list. With no match the
        // index stays 0.
        const auto it = std::find_if(metodos_.begin(), metodos_.end(),
                                     [first](const PaymentMethod& m) { return m.id == first->id; });
        if (it != metodos_.end()) index = static_cast<int>(it - metodos_.begin());
    }
    // Gives the opening amount and change currency for this method. Its first line is read below,
    // so it must hold at least one.
    const Tender exact = exact_tender(metodos_[static_cast<std::size_t>(index)], terms_);
    // Set before the row is added, because append_row ends in update_figures, which settles with
    // this currency.
    cambio_moneda_ = exact.cambio_moneda;
    append_row(index, exact.lines.front().monto);
    // Checks the matching button as well, which the plain assignment above does not do.
    set_change_currency(cambio_moneda_);
}

// Lays out, top to bottom, the heading with its add button, the scrolling rows, the missing rate
// warning and the figures. What depends on terms_ or metodos_ is shown or enabled once here, as
// neither changes after construction.
void TenderPanel::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* heading = new QHBoxLayout;
    heading->addWidget(make_label(this, QStringLiteral("FORMAS DE PAGO"), StyleRole::muted_label,
                                  11, true, "lbl_formas_pago"));
    heading->addStretch(1);
    auto* agregar = Theme::make_button(this, {.text = QStringLiteral("+ Agregar pago (F3)"),
                                              .role = StyleRole::outline_tool_button,
                                              .object_name = "btn_agregar_pago",
                                              .font_size = 11,
                                              .height = 30});
    agregar->setMinimumWidth(agregar->sizeHint().width() + 16);
    agregar->setFocusPolicy(Qt::NoFocus);
    agregar->setAutoDefault(false);
    agregar->setEnabled(!metodos_.empty());
    connect(agregar, &QPushButton::clicked, this, &TenderPanel::add_line);
    heading->addWidget(agregar);
    layout->addLayout(heading);

    // Three lines show; more scroll, so the window keeps its size.
    rows_scroll_ = new QScrollArea(this);
    rows_scroll_->setObjectName(QStringLiteral("tender_lines"));
    // The holder follows the viewport's width, so rows stretch to fit and need no horizontal bar.
    rows_scroll_->setWidgetResizable(true);
    rows_scroll_->setFrameShape(QFrame::NoFrame);
    rows_scroll_->setFocusPolicy(Qt::NoFocus);
    rows_scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::set_role(rows_scroll_, StyleRole::transparent);
    rows_holder_ = new QWidget(rows_scroll_);
    Theme::set_role(rows_holder_, StyleRole::transparent);
    rows_layout_ = new QVBoxLayout(rows_holder_);
    rows_layout_->setContentsMargins(0, 0, 0, 0);
    rows_layout_->setSpacing(ROW_SPACING);
    rows_scroll_->setWidget(rows_holder_);
    layout->addWidget(rows_scroll_);

    auto* sin_tasa =
        make_label(this, QStringLiteral("Tasa no disponible: ingrese la tasa para cobrar en Bs."),
                   StyleRole::warning_label, 11, true, "lbl_sin_tasa");
    sin_tasa->setVisible(!terms_.tasa.known());
    layout->addWidget(sin_tasa);

    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(12);
    figures->setVerticalSpacing(2);
    lbl_igtf_ = make_label(this, QString(), StyleRole::text_label, 12, false, "lbl_igtf");
    // Only the visibility is settled here; update_figures goes on writing the text even while the
    // label is hidden.
    lbl_igtf_->setVisible(terms_.igtf > Percent());
    lbl_recibido_ = make_label(this, QString(), StyleRole::text_label, 13, true, "lbl_recibido");
    lbl_falta_ = make_label(this, QString(), StyleRole::danger_label, 13, true, "lbl_falta");
    lbl_cambio_ = make_label(this, QString(), StyleRole::success_label, 16, true, "lbl_cambio");
    figures->addWidget(lbl_igtf_, 0, 0, 1, 2);
    figures->addWidget(lbl_recibido_, 1, 0);
    figures->addWidget(lbl_falta_, 1, 1);
    figures->addWidget(lbl_cambio_, 2, 0);
    figures->addWidget(build_change_switch(), 2, 1, Qt::AlignRight);
    layout->addLayout(figures);
}

// Makes the USD and Bs buttons and stores them in the members that set_change_currency checks, so
// it has to run before that method.
QWidget* TenderPanel::build_change_switch() {
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(make_label(holder, QStringLiteral("Cambio en (F4):"), StyleRole::secondary_label,
                              11, true));
    auto* frame = new QFrame(holder);
    Theme::set_role(frame, StyleRole::segmented);
    auto* buttons = new QHBoxLayout(frame);
    buttons->setContentsMargins(3, 3, 3, 3);
    buttons->setSpacing(3);
    auto* group = new QButtonGroup(frame);
    group->setExclusive(true);
    btn_cambio_usd_ = segment(frame, group, QStringLiteral("USD"), "btn_cambio_usd");
    btn_cambio_bs_ = segment(frame, group, QStringLiteral("Bs"), "btn_cambio_bs");
    buttons->addWidget(btn_cambio_usd_);
    buttons->addWidget(btn_cambio_bs_);
    // Listens to clicked, which setChecked does not emit, so checking a button from
    // set_change_currency does not call back into it.
    connect(btn_cambio_usd_, &QPushButton::clicked, this,
            [this] { set_change_currency(Currency::usd); });
    connect(btn_cambio_bs_, &QPushButton::clicked, this,
            [this] { set_change_currency(Currency::bs); });
    row->addWidget(frame);
    return holder;
}

// Builds a row, stores it, makes room for it and only then fills in its amount and refreshes the
// figures. Needs a valid index into metodos_. The widgets belong to their Qt parents; Row only
// holds pointers, so copying one is cheap and destroys nothing.
void TenderPanel::append_row(int metodo_index, Money monto) {
    Row row;
    row.frame = new QFrame(rows_holder_);
    auto* layout = new QHBoxLayout(row.frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    row.metodo = new QComboBox(row.frame);
    row.metodo->setAccessibleName(QStringLiteral("Forma de pago"));
    Theme::apply_combo_style(row.metodo);
    // Items go in the order of metodos_, so the combo's index is also the index that method_of
    // uses.
    for (const PaymentMethod& m : metodos_) row.metodo->addItem(qs(m.nombre));
    row.metodo->setCurrentIndex(metodo_index);
    layout->addWidget(row.metodo, 1);

    row.moneda = make_label(row.frame, QString(), StyleRole::secondary_label, 12, true);
    row.moneda->setFixedWidth(CURRENCY_WIDTH);
    row.moneda->setAlignment(Qt::AlignCenter);
    layout->addWidget(row.moneda);

    row.monto = make_entry(row.frame, "entry_monto", QStringLiteral("Monto recibido"), QString(),
                           AMOUNT_WIDTH);
    row.monto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(row.monto);

    row.referencia = make_entry(row.frame, "entry_referencia", QStringLiteral("Referencia"));
    row.referencia->setPlaceholderText(QStringLiteral("Referencia"));
    keep_place_when_hidden(row.referencia);
    layout->addWidget(row.referencia, 1);

    row.quitar = Theme::make_button(row.frame, {.text = QStringLiteral("✕"),
                                                .role = StyleRole::muted_danger_button,
                                                .width = 30,
                                                .height = 30,
                                                .compact = true});
    row.quitar->setAccessibleName(QStringLiteral("Quitar forma de pago"));
    row.quitar->setToolTip(QStringLiteral("Quitar forma de pago"));
    row.quitar->setFocusPolicy(Qt::NoFocus);
    row.quitar->setAutoDefault(false);
    keep_place_when_hidden(row.quitar);
    layout->addWidget(row.quitar);

    // The handlers keep the frame, not the index, because indexes shift: with rows 0, 1 and 2,
    // removing row 0 turns row 2 into row 1, while its frame stays the same.
    QFrame* frame = row.frame;
    // Connected after the combo is filled and its index set; both can emit this signal, and the
    // row is not in rows_ yet.
    connect(row.metodo, &QComboBox::currentIndexChanged, this, [this, frame] {
        for (int i = 0; i < line_count(); ++i)
            if (rows_[static_cast<std::size_t>(i)].frame == frame) method_chosen(i);
    });
    // textEdited fires for typing only, not for setText, so show_amount does not trigger a refresh
    // and its callers run update_figures themselves.
    connect(row.monto, &QLineEdit::textEdited, this, &TenderPanel::update_figures);
    connect(row.quitar, &QPushButton::clicked, this, [this, frame] {
        for (int i = 0; i < line_count(); ++i)
            if (rows_[static_cast<std::size_t>(i)].frame == frame) remove_line(i);
    });

    // From here the row counts in line_count and tender, so fit_rows below already measures with
    // it.
    rows_.push_back(row);
    rows_layout_->addWidget(row.frame);
    // Shown now, not at the next turn of the event loop: the keys that
    // follow F3 reach it.
    if (isVisible()) row.frame->show();
    fit_rows();
    // The holder sized now, so the new line has its place to scroll to.
    rows_layout_->activate();
    QEvent request(QEvent::LayoutRequest);
    // sendEvent delivers before it returns, so the scroll area has its new range when the next
    // line scrolls; a posted event would arrive too late.
    QCoreApplication::sendEvent(rows_scroll_, &request);
    rows_scroll_->ensureWidgetVisible(row.frame, 0, 0);
    const Row& added = rows_.back();
    added.moneda->setText(qs(currency_code(method_of(added).moneda)));
    added.referencia->setVisible(method_of(added).referencia);
    show_amount(added, monto);
    name_rows();
    // Last, because it emits changed: a listener that calls tender() then finds the row with its
    // method, amount and names in place.
    update_figures();
}

// Picks the method, works out what the existing rows leave unpaid in its currency, and opens a row
// with that amount. Does nothing without methods.
void TenderPanel::add_line() {
    if (metodos_.empty()) return;
    // The first method no line uses yet: a second line is rarely the same.
    int index = 0;
    // With rows on methods 0 and 2 this stops at 1. When each method is already in use, index
    // stays 0 and the first one is repeated.
    for (int i = 0; i < static_cast<int>(metodos_.size()); ++i) {
        const bool used = std::any_of(rows_.begin(), rows_.end(),
                                      [&](const Row& r) { return r.metodo->currentIndex() == i; });
        if (!used) {
            index = i;
            break;
        }
    }
    const Currency moneda = metodos_[static_cast<std::size_t>(index)].moneda;
    // The remainder is worked out before the row exists, so the new line does not count against
    // itself.
    append_row(index, remainder_in(lines_except(-1), moneda, terms_));
    rows_.back().metodo->setFocus(Qt::ShortcutFocusReason);
}

// Ignores an index out of range and refuses to take the last row, so a panel that has methods
// keeps at least one line. The other rows keep their amounts; the difference shows up as still
// owed.
void TenderPanel::remove_line(int index) {
    if (index < 0 || index >= line_count() || line_count() == 1) return;
    // Copied before the erase, which would leave a reference pointing at another row or past the
    // end.
    Row row = rows_[static_cast<std::size_t>(index)];
    rows_.erase(rows_.begin() + index);
    // A hidden widget takes no part in the layout, so the gap closes at once although the frame is
    // deleted later.
    row.frame->hide();
    // Deferred because the call may come from the clicked signal of a button inside this very
    // frame.
    row.frame->deleteLater();
    fit_rows();
    name_rows();
    update_figures();
    rows_.back().monto->setFocus(Qt::ShortcutFocusReason);
}

// Sets the scroll area's height from the first row's size hint. At a hint of 30, two rows give 2 x
// 30 + 4 = 64, and five rows count as three: 3 x 30 + 2 x 4 = 98.
void TenderPanel::fit_rows() {
    if (rows_.empty()) return;
    const int row_height = rows_.front().frame->sizeHint().height();
    const int shown = std::min(line_count(), ROWS_SHOWN);
    rows_scroll_->setFixedHeight(shown * row_height + (shown - 1) * ROW_SPACING);
}

// Replaces the row's amount, typed or not, with what the other rows leave. A reference already
// typed stays in the field when it is hidden and shows again if a method that asks for one is
// chosen.
void TenderPanel::method_chosen(int index) {
    const Row& row = rows_[static_cast<std::size_t>(index)];
    const PaymentMethod& metodo = method_of(row);
    row.moneda->setText(qs(currency_code(metodo.moneda)));
    row.referencia->setVisible(metodo.referencia);
    // Another currency, another amount: what the other lines leave, in it.
    show_amount(row, remainder_in(lines_except(index), metodo.moneda, terms_));
    update_figures();
}

// Writes an amount into a row without refreshing the figures. Zero or less leaves the field empty,
// and a Bs row without a rate shows "---" as its placeholder instead of an amount.
void TenderPanel::show_amount(const Row& row, Money monto) const {
    const bool unpriced = method_of(row).moneda == Currency::bs && !terms_.tasa.known();
    row.monto->setPlaceholderText(unpriced ? QStringLiteral("---") : QString());
    row.monto->setText(unpriced || monto <= Money() ? QString() : qs(monto.to_string()));
}

// A combo with nothing selected reports -1, which is read as the first method. at() throws on an
// empty list, but rows are only made when there are methods. The reference stays good, as metodos_
// is not altered after construction.
const PaymentMethod& TenderPanel::method_of(const Row& row) const {
    return metodos_.at(static_cast<std::size_t>(std::max(0, row.metodo->currentIndex())));
}

// Reads the row as it stands now. The reference is passed only when the method asks for one, so
// text left in a hidden field does not reach the line.
PaymentLine TenderPanel::line_of(const Row& row) const {
    const Money monto = Money::parse(us(row.monto->text().trimmed())).value_or(Money());
    return make_line(method_of(row), monto, terms_.tasa,
                     method_of(row).referencia ? us(row.referencia->text().trimmed()) : "");
}

// Keeps the order of the rows. A skip of -1 equals no index, so nothing is left out.
std::vector<PaymentLine> TenderPanel::lines_except(int skip) const {
    std::vector<PaymentLine> lines;
    for (int i = 0; i < line_count(); ++i)
        if (i != skip) lines.push_back(line_of(rows_[static_cast<std::size_t>(i)]));
    return lines;
}

// Settled again from the widgets at each call, so callers need not wait for a refresh.
Tender TenderPanel::tender() const { return settle(lines_except(-1), cambio_moneda_, terms_); }

// Stores the currency before the refresh, which settles the change in it. Choosing the currency
// already set still emits changed.
void TenderPanel::set_change_currency(Currency moneda) {
    cambio_moneda_ = moneda;
    (moneda == Currency::bs ? btn_cambio_bs_ : btn_cambio_usd_)->setChecked(true);
    update_figures();
}

void TenderPanel::toggle_change_currency() {
    set_change_currency(cambio_moneda_ == Currency::usd ? Currency::bs : Currency::usd);
}

// Null when the panel has no rows, that is, when it was given no methods.
QLineEdit* TenderPanel::first_amount() const {
    return rows_.empty() ? nullptr : rows_.front().monto;
}

// Goes through the rows from the top and stops at the first that lacks something, the reference
// before the amount. If row 0 is complete and row 1 lacks both, the keyboard goes to row 1's
// reference.
void TenderPanel::focus_to_mend() {
    for (const Row& row : rows_) {
        const PaymentLine line = line_of(row);
        // isVisible() is true only while the panel itself is showing too, so a missing reference
        // is not noticed on a hidden panel.
        if (row.referencia->isVisible() && line.referencia.empty()) {
            row.referencia->setFocus(Qt::ShortcutFocusReason);
            return;
        }
        if (line.monto <= Money()) {
            row.monto->setFocus(Qt::ShortcutFocusReason);
            row.monto->selectAll();
            return;
        }
    }
    if (!rows_.empty()) {
        rows_.back().monto->setFocus(Qt::ShortcutFocusReason);
        rows_.back().monto->selectAll();
    }
}

// Gives each widget the name of its row's present position, so it must run after each append or
// removal. The remove button shows only while there is more than one row.
void TenderPanel::name_rows() {
    const bool removable = line_count() > 1;
    for (int i = 0; i < line_count(); ++i) {
        const Row& row = rows_[static_cast<std::size_t>(i)];
        row.frame->setObjectName(row_name("tender_line", i));
        row.metodo->setObjectName(row_name("combo_metodo", i));
        row.moneda->setObjectName(row_name("lbl_moneda", i));
        row.monto->setObjectName(row_name("entry_monto", i));
        row.referencia->setObjectName(row_name("entry_referencia", i));
        row.quitar->setObjectName(row_name("btn_quitar_pago", i));
        row.quitar->setVisible(removable);
    }
}

// Settles the rows once and writes the figures from that one result, so the labels agree with each
// other. It emits changed even when no figure moved, so a listener that calls set_change_currency,
// add_line or remove_line unconditionally would come straight back here.
void TenderPanel::update_figures() {
    const Tender t = tender();
    const Money paid = paid_usd(t.lines);
    const Money falta = remaining_usd(t.lines, terms_);
    lbl_igtf_->setText(QStringLiteral("IGTF (%1%): %2")
                           .arg(qs(terms_.igtf.to_string()), qs(format_currency(t.igtf_usd))));
    lbl_recibido_->setText(QStringLiteral("RECIBIDO: %1").arg(qs(format_currency(paid))));
    QString owed = QStringLiteral("FALTA: %1").arg(qs(format_currency(falta)));
    // The Bs equivalent is added only while something is owed and a rate is known, since the
    // conversion needs one.
    if (falta > Money() && terms_.tasa.known())
        owed += QStringLiteral(" (%1)").arg(
            amount_text(amount_in(falta, Currency::bs, terms_.tasa), Currency::bs, terms_.tasa));
    lbl_falta_->setText(owed);
    lbl_falta_->setVisible(falta > Money());
    // Uses the currency carried by the settled tender, so amount and symbol come from the same
    // result. Change in Bs without a rate reads "Bs ---".
    lbl_cambio_->setText(
        QStringLiteral("CAMBIO: %1").arg(amount_text(t.cambio, t.cambio_moneda, terms_.tasa)));
    emit changed();
}

}  // namespace pos
