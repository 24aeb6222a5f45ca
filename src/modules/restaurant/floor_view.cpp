/*
 * Shows the restaurant's tables as a grid of cards under a title and a colour legend.
 * show_tables() takes the full list, asks card_at() for a card per table, creating those that do
 * not exist yet, and lets show_mesa() fill each one. Cards beyond the list are hidden and kept for
 * a later, longer list. A click on a card's button travels out as table_action() with the row that
 * card last showed.
 */
#include "modules/restaurant/floor_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "modules/restaurant/restaurant_text.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {

namespace {

// The lines of a card are centred.
QLabel* centred(QLabel* label) {
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

// One table: badge, "MESA", number, location or reservation, action button.
class TableCard final : public QFrame {
  public:
    // Also the minimum width of a grid column in FloorView, so a card is never wider than its
    // column.
    static constexpr int SIZE = 200;

    // Creates the widgets once, with the table-dependent texts left empty; show_mesa() must run
    // before the card means anything.
    explicit TableCard(QWidget* parent) : QFrame(parent) {
        setFixedSize(SIZE, SIZE);
        Theme::set_role(this, StyleRole::shadow_card);
        auto* layout = new QVBoxLayout(this);
        // Tight above and below: a reserved table's two lines and the number's
        // full line height must fit the 200 pixels with the button.
        layout->setContentsMargins(12, 8, 12, 8);
        layout->setSpacing(2);
        badge_ = centred(
            make_label(this, QString(), StyleRole::success_badge, 10, true, "lbl_estado_mesa"));
        layout->addWidget(badge_, 0, Qt::AlignHCenter);
        layout->addSpacing(2);
        layout->addWidget(
            centred(make_label(this, QStringLiteral("MESA"), StyleRole::secondary_label, 12, false,
                               "lbl_mesa_caption")));
        numero_ = centred(
            make_label(this, QString(), StyleRole::primary_label, 32, true, "lbl_numero_mesa"));
        layout->addWidget(numero_);
        ubicacion_ = centred(
            make_label(this, QString(), StyleRole::muted_label, 12, false, "lbl_ubicacion_mesa"));
        ubicacion_->setFont(Theme::font(12, false, /*italic=*/true));
        layout->addWidget(ubicacion_);
        reserva_caption_ =
            centred(make_label(this, QStringLiteral("A nombre de:"), StyleRole::danger_label, 10,
                               false, "lbl_reserva_caption"));
        layout->addWidget(reserva_caption_);
        reserva_ = centred(
            make_label(this, QString(), StyleRole::primary_label, 13, true, "lbl_reserva_nombre"));
        layout->addWidget(reserva_);
        layout->addStretch(1);
        button_ = Theme::make_button(
            this,
            {.text = QString(), .role = StyleRole::primary_button, .font_size = 11, .height = 35});
        layout->addWidget(button_);
    }

    QPushButton* button() const { return button_; }
    const MesaRow& mesa() const { return mesa_; }

    // Refills the card for a table, which may differ from the one it showed before. Everything
    // that depends on the table has to be set here, or a reused card would keep a value from its
    // previous table.
    void show_mesa(const MesaRow& m) {
        // Kept as a copy, so a click reports the table as it was displayed and does not depend on
        // the caller's vector staying alive.
        mesa_ = m;
        const QString id = QString::number(m.mesa_id);
        setObjectName(QStringLiteral("card_mesa_") + id);
        button_->setObjectName(QStringLiteral("btn_mesa_") + id);
        const restaurant::MesaLook look = restaurant::mesa_look(m.mesa_estado);
        badge_->setText(QString::fromStdString(m.mesa_estado).toUpper());
        Theme::set_role(badge_, look.badge);
        numero_->setText(QString::fromStdString(m.mesa_numero));
        numero_->setToolTip(numero_->text());
        // The reservation lines need both the state and a name. A table in state "reservada" with
        // a missing or empty name falls back to showing its location.
        const bool reservada = m.mesa_estado == "reservada" && m.mesa_reserva_nombre &&
                               !m.mesa_reserva_nombre->empty();
        ubicacion_->setText(QString::fromStdString(m.mesa_ubicacion));
        // Location and reservation take turns in the same space, because the fixed card height has
        // no room for both.
        ubicacion_->setVisible(!reservada);
        reserva_caption_->setVisible(reservada);
        reserva_->setVisible(reservada);
        // The optional name is dereferenced only when reservada holds, which already proved that
        // it has a value.
        reserva_->setText(reservada ? QString::fromStdString(*m.mesa_reserva_nombre) : QString());
        button_->setText(look.button);
        Theme::set_role(button_, look.button_role);
        // The visible button text is the same on all tables in one state, so the number is added
        // to tell the buttons apart for assistive tools.
        button_->setAccessibleName(look.button + QStringLiteral(" - Mesa ") + numero_->text());
    }

  private:
    MesaRow mesa_;
    QLabel* badge_ = nullptr;
    QLabel* numero_ = nullptr;
    QLabel* ubicacion_ = nullptr;
    QLabel* reserva_caption_ = nullptr;
    QLabel* reserva_ = nullptr;
    QPushButton* button_ = nullptr;
};

FloorView::FloorView(QWidget* parent) : QWidget(parent) {
    setObjectName("vista_mesas");
    set_icon_factory(this, &icon_factory_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(15);
    layout->addWidget(build_header());

    empty_ = new EmptyState(this, QStringLiteral("No hay mesas registradas"),
                            QStringLiteral("Agregue las mesas del local en «Gestión de Mesas»."),
                            QStringLiteral("utensils"));
    empty_->setObjectName("estado_sin_mesas");
    empty_->setVisible(false);  // until a reading finds no table
    layout->addWidget(empty_, 1);
    auto* scroll = scroll_ = new NativeScrollableFrame(this);
    scroll->setObjectName("scroll_mesas");
    grid_ = new QGridLayout(scroll->inner);
    grid_->setContentsMargins(5, 5, 5, 5);
    grid_->setHorizontalSpacing(10);
    grid_->setVerticalSpacing(15);
    // Equal stretch shares spare width evenly. With 200 pixels per column, four gaps of 10 and
    // side margins of 5, the grid needs at least 1050 pixels.
    for (int c = 0; c < COLUMNS; ++c) {
        grid_->setColumnStretch(c, 1);
        grid_->setColumnMinimumWidth(c, TableCard::SIZE);
    }
    layout->addWidget(scroll, 1);
}

QWidget* FloorView::build_header() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(make_label(header, QStringLiteral("Panel de Control de Mesas"),
                              StyleRole::primary_label, Theme::FONT_SIZE_XL, true,
                              "lbl_titulo_mesas"));
    row->addStretch(1);

    struct Entry {
        const char* estado;
        StyleRole dot;
    };
    // The dot colours are chosen here while the legend text comes from mesa_look(), so a change to
    // a state's colours has to be made in both places.
    for (const Entry& e :
         {Entry{"disponible", StyleRole::success_dot}, Entry{"ocupada", StyleRole::warning_dot},
          Entry{"reservada", StyleRole::danger_dot}}) {
        auto* dot = new QWidget(header);
        dot->setFixedSize(12, 12);
        Theme::set_role(dot, e.dot);
        QLabel* label =
            make_label(header, restaurant::mesa_look(e.estado).legend, StyleRole::text_label, 12);
        label->setObjectName(QStringLiteral("legend_") + QLatin1String(e.estado));
        row->addSpacing(12);
        row->addWidget(dot);
        row->addWidget(label);
    }
    return header;
}

// Returns the card at a position, first adding as many as are missing. Callers pass a non-negative
// index. Position 7 lands in row 1, column 2, and a card keeps its cell from then on.
TableCard* FloorView::card_at(int index) {
    while (static_cast<int>(cards_.size()) <= index) {
        auto* card = new TableCard(this);
        // Taken before the push_back, so the current size is the new card's own position.
        const int i = static_cast<int>(cards_.size());
        grid_->addWidget(card, i / COLUMNS, i % COLUMNS, Qt::AlignHCenter | Qt::AlignTop);
        // Connected once per card, at creation. The lambda asks the card for its table at click
        // time, so refilling needs no reconnection; connecting in show_tables() instead would emit
        // the signal several times per click.
        connect(card->button(), &QPushButton::clicked, this,
                [this, card] { emit table_action(card->mesa()); });
        cards_.push_back(card);
    }
    return cards_[static_cast<std::size_t>(index)];
}

void FloorView::show_tables(const std::vector<MesaRow>& mesas) {
    const int count = static_cast<int>(mesas.size());
    for (int i = 0; i < count; ++i) {
        TableCard* card = card_at(i);
        card->show_mesa(mesas[static_cast<std::size_t>(i)]);
        card->setVisible(true);
    }
    // Surplus cards lose their object names as well as their visibility, so a search by table id
    // cannot find a leftover card. Going from 9 tables to 7 clears the cards at positions 7 and 8.
    for (std::size_t i = mesas.size(); i < cards_.size(); ++i) {
        cards_[i]->setVisible(false);
        cards_[i]->setObjectName(QString());
        cards_[i]->button()->setObjectName(QString());
    }
    shown_ = count;
    // The grid and the empty notice are exclusive: a list with no tables swaps one for the other.
    scroll_->setVisible(count > 0);
    empty_->setVisible(count == 0);
}

}  // namespace pos
