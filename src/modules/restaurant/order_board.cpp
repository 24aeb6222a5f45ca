/*
 * Shows orders in given states as cards and moves an order to its next state when its button is
 * clicked. A BoardDef supplies the states, texts and target state, so the kitchen and delivery
 * boards share the same code. reload() reads the orders and their lines, then fills cards obtained
 * from card_at(). A click goes through advance(), which asks the store for the change and then
 * calls reload(), so the cards follow what the store holds and not what the click intended.
 */
#include "modules/restaurant/order_board.h"

#include <exception>

#include <spdlog/logger.h>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/database_manager.h"
#include "modules/restaurant/restaurant_text.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/ui_components.h"

namespace pos {

namespace {

// A missing field becomes an empty text, unlike r.at(), which show_order() uses for the id and
// state that a card cannot do without.
QString text_of(const RowRecord& r, const char* key) {
    const Value* v = r.find(key);
    return v ? QString::fromStdString(v->to_string()) : QString();
}

// Minutes waited; 0 when the record has none (an older server answer).
std::int64_t minutos_of(const RowRecord& r) {
    const Value* v = r.find("espera_minutos");
    // A value whose conversion throws also counts as 0. Without this, one bad waiting time would
    // interrupt reload() with part of the cards refilled.
    try {
        return v && !v->is_null() ? v->to_int() : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// Long waits stand out.
StyleRole espera_role(std::int64_t minutos) {
    // Tested from the longest wait down, as 30 minutes also satisfies the second test. So 30 gives
    // danger, 29 gives warning and 14 stays muted.
    if (minutos >= 30) return StyleRole::danger_label;
    if (minutos >= 15) return StyleRole::warning_label;
    return StyleRole::muted_label;
}

}  // namespace

const BoardDef& kitchen_board() {
    // The values are positional and must follow the field order of BoardDef. The object is static
    // because boards and cards keep a reference to it.
    static const BoardDef def{"board_cocina",
                              QStringLiteral("Monitor de Cocina"),
                              {"abierta", "en_preparacion"},
                              QStringLiteral("LISTO PARA SERVIR"),
                              StyleRole::success_button,
                              "listo",
                              "btn_listo_",
                              QStringLiteral("No hay pedidos en curso"),
                              QStringLiteral("Las órdenes abiertas en las mesas aparecen aquí."),
                              QStringLiteral("chef-hat")};
    return def;
}

const BoardDef& delivery_board() {
    // Shows the state "listo" that the kitchen board's button sets, so an order finished there
    // appears here at the next reload.
    static const BoardDef def{"board_entregas",
                              QStringLiteral("Pedidos Listos para Servir"),
                              {"listo"},
                              QStringLiteral("MARCAR COMO ENTREGADO"),
                              StyleRole::accent_button,
                              "entregado",
                              "btn_entregado_",
                              QStringLiteral("No hay pedidos listos"),
                              QStringLiteral("Las órdenes que la cocina termina aparecen aquí."),
                              QStringLiteral("concierge-bell")};
    return def;
}

// One order: header strip, table, location, waiter, lines, waiting time and
// the board's button.
class OrderCard final : public QFrame {
  public:
    // Builds the empty widgets; the button's text and role come from the board definition and stay
    // fixed for the card's life. `def` is kept by reference and must outlive the card.
    OrderCard(QWidget* parent, const BoardDef& def) : QFrame(parent), def_(def) {
        Theme::set_role(this, StyleRole::shadow_card);
        // Ignoring the width hint keeps a long line from widening its column, so the grid's equal
        // stretch decides. The Maximum height policy stops a short order from being stretched
        // below its content.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 12);
        layout->setSpacing(4);

        auto* strip = new QWidget(this);
        strip->setFixedHeight(30);
        Theme::set_role(strip, StyleRole::primary_strip);
        auto* strip_layout = new QVBoxLayout(strip);
        strip_layout->setContentsMargins(12, 0, 12, 0);
        header_ =
            make_label(strip, QString(), StyleRole::inverse_label, 12, true, "lbl_orden_header");
        strip_layout->addWidget(header_);
        layout->addWidget(strip);

        auto* body = new QVBoxLayout();
        body->setContentsMargins(12, 6, 12, 0);
        body->setSpacing(4);
        mesa_ = make_label(this, QString(), StyleRole::text_label, 18, true, "lbl_orden_mesa");
        ubicacion_ =
            make_label(this, QString(), StyleRole::muted_label, 11, false, "lbl_orden_ubicacion");
        mesero_ = make_label(this, QString(), StyleRole::text_label, 10, false, "lbl_orden_mesero");
        lineas_ = make_label(this, QString(), StyleRole::text_label, 11, false, "lbl_orden_lineas");
        lineas_->setWordWrap(true);
        lineas_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        espera_ = make_label(this, QString(), StyleRole::muted_label, 10, true, "lbl_orden_espera");
        for (QLabel* l : {mesa_, ubicacion_, mesero_}) body->addWidget(l);
        body->addSpacing(4);
        body->addWidget(lineas_);
        body->addWidget(espera_);
        body->addSpacing(6);
        button_ = Theme::make_button(
            this, {.text = def.button, .role = def.button_role, .font_size = 11, .height = 35});
        body->addWidget(button_);
        layout->addLayout(body);
    }

    QPushButton* button() const { return button_; }
    std::int64_t orden_id() const { return orden_id_; }
    const std::string& estado() const { return estado_; }

    // Refills the card for an order, replacing whatever it showed before. Throws if the id or
    // state is absent, whereas other missing fields leave their label without a value.
    void show_order(const RowRecord& r, const std::vector<OrdenDetalleRow>& lines) {
        orden_id_ = r.at("orden_id").to_int();
        // Remembered as displayed, because advance() hands it to the store as the state the user
        // acted on.
        estado_ = r.at("orden_estado").to_string();
        const QString id = QString::number(orden_id_);
        setObjectName(QStringLiteral("orden_card_") + id);
        // The board's own prefix comes first: order 12 has "btn_listo_12" in the kitchen and
        // "btn_entregado_12" on the delivery board.
        button_->setObjectName(QLatin1String(def_.button_prefix) + id);
        button_->setAccessibleName(def_.button + QStringLiteral(" - Orden #") + id);
        header_->setText(QStringLiteral("ORDEN #") + id);
        mesa_->setText(QStringLiteral("MESA ") + text_of(r, "mesa_numero"));
        ubicacion_->setText(text_of(r, "mesa_ubicacion"));
        mesero_->setText(QStringLiteral("Mesero: ") + text_of(r, "usuario_nombre"));
        QStringList rows;
        for (const auto& l : lines) rows << QStringLiteral("• ") + restaurant::line_text(l);
        lineas_->setText(rows.join(QLatin1Char('\n')));
        // Hidden when there are no lines, so the label takes no space in the card.
        lineas_->setVisible(!rows.isEmpty());
        const std::int64_t minutos = minutos_of(r);
        espera_->setText(restaurant::espera_text(minutos));
        Theme::set_role(espera_, espera_role(minutos));
    }

  private:
    const BoardDef& def_;
    std::int64_t orden_id_ = 0;
    std::string estado_;
    QLabel* header_ = nullptr;
    QLabel* mesa_ = nullptr;
    QLabel* ubicacion_ = nullptr;
    QLabel* mesero_ = nullptr;
    QLabel* lineas_ = nullptr;
    QLabel* espera_ = nullptr;
    QPushButton* button_ = nullptr;
};

OrderBoard::OrderBoard(QWidget* parent, DatabaseManager& db, const BoardDef& def)
    : QWidget(parent), db_(db), def_(def) {
    setObjectName(QLatin1String(def.object_name));
    set_icon_factory(this, &icon_factory_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(15);
    layout->addWidget(make_label(this, def.heading, StyleRole::primary_label, Theme::FONT_SIZE_XL,
                                 true, "lbl_titulo_board"));

    // Stays visible from the start, so the board shows its empty notice until reload() finds
    // orders.
    empty_ = new EmptyState(this, def.empty_title, def.empty_subtitle, def.empty_icon);
    empty_->setObjectName("estado_sin_pedidos");
    layout->addWidget(empty_, 1);
    auto* scroll = scroll_ = new NativeScrollableFrame(this);
    grid_ = new QGridLayout(scroll->inner);
    grid_->setContentsMargins(5, 5, 5, 5);
    grid_->setHorizontalSpacing(15);
    grid_->setVerticalSpacing(15);
    grid_->setAlignment(Qt::AlignTop);
    for (int c = 0; c < COLUMNS; ++c) grid_->setColumnStretch(c, 1);
    layout->addWidget(scroll, 1);
    scroll->setVisible(false);  // until the first reading
}

// Returns the card at a position, adding cards until it exists. With three columns, position 4
// goes to row 1, column 1.
OrderCard* OrderBoard::card_at(int index) {
    while (static_cast<int>(cards_.size()) <= index) {
        auto* card = new OrderCard(this, def_);
        const int i = static_cast<int>(cards_.size());
        grid_->addWidget(card, i / COLUMNS, i % COLUMNS, Qt::AlignTop);
        // The id and state are read from the card when clicked, so one connection made at creation
        // keeps working after each refill.
        connect(card->button(), &QPushButton::clicked, this,
                [this, card] { advance(card->orden_id(), card->estado()); });
        cards_.push_back(card);
    }
    return cards_[static_cast<std::size_t>(index)];
}

void OrderBoard::reload() {
    const std::vector<RowRecord> orders = db_.get_ordenes_por_estado(def_.estados);
    std::unordered_map<std::int64_t, std::vector<OrdenDetalleRow>> lines;
    std::vector<std::int64_t> ids;
    try {
        // Built in the order of `orders`, so ids[i] and orders[i] describe the same order in the
        // loop below.
        for (const auto& r : orders) ids.push_back(r.at("orden_id").to_int());
        // Fetches the lines of all the orders in one call rather than one per card.
        lines = db_.get_detalles_ordenes(ids);
    } catch (const std::exception& e) {
        // As when the orders cannot be listed: an empty board, not a stale one.
        db_.logger()->error("Error cargando pedidos: {}", e.what());
        // Also discards ids gathered before a failure, so no card is filled from a partial list.
        ids.clear();
    }
    // Stands in for an order that has no entry in `lines`; being a named object, it lets the
    // choice below pass a reference without copying.
    static const std::vector<OrdenDetalleRow> none;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto it = lines.find(ids[i]);
        OrderCard* card = card_at(static_cast<int>(i));
        card->show_order(orders[i], it == lines.end() ? none : it->second);
        card->setVisible(true);
    }
    // Cards left over from a longer list are hidden and unnamed, so a search by order id cannot
    // reach them.
    for (std::size_t i = ids.size(); i < cards_.size(); ++i) {
        cards_[i]->setVisible(false);
        cards_[i]->setObjectName(QString());
        cards_[i]->button()->setObjectName(QString());
    }
    shown_ = static_cast<int>(ids.size());
    scroll_->setVisible(shown_ > 0);
    empty_->setVisible(shown_ == 0);
}

// Asks the store to move the order on, passing the state the card showed so the change can be
// refused if the order has moved. `estado_mostrado` refers to the card's own string, which
// reload() may overwrite, so it must not be read after that call.
void OrderBoard::advance(std::int64_t orden_id, const std::string& estado_mostrado) {
    const Result r = db_.actualizar_estado_orden(orden_id, def_.nuevo_estado, estado_mostrado);
    // Read again either way: a refused order was moved on by another till.
    if (!r.ok)
        Dialogs::instance().error(this, QStringLiteral("Error"), QString::fromStdString(r.message));
    reload();
}

}  // namespace pos
