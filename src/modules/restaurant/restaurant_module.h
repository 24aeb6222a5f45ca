#pragma once

#include <cstdint>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/records/restaurant_rows.h"
#include "modules/restaurant/order_dialog.h"
#include "ui/icon_renderer.h"

class QTabWidget;
class QTimer;

namespace pos {

class AuthSystem;
class CatalogueLoader;
class DatabaseManager;
class FloorView;
class OrderBoard;
class TableSetupView;

// The restaurant: four tabs, the floor of table cards ("Vista de Mesas"),
// the kitchen and delivery boards and the table set-up. Every 10 s the
// shown tab is read again (the set-up list only when it is switched to or
// changed); switching to a tab reads it at once. Several tills share the
// tables: a card acts on the state it showed, and the store refuses what
// another till made impossible meanwhile (a table already opened, an order
// already moved on), which the screen then says.
//
// Object names: "restaurant_module", "tabs_restaurante"; the parts name
// their own controls (FloorView, OrderBoard, TableSetupView, OrderDialog).
class RestaurantModule final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int REFRESH_MS = 10000;

    // `auth` may be absent (orders are then opened by user 1); `cobrar`
    // reaches the sales terminal (empty: the terminal cannot be reached).
    RestaurantModule(QWidget* parent, DatabaseManager& db, AuthSystem* auth,
                     OrderHandOver cobrar = {});
    ~RestaurantModule() override;

    // The periodic refresh's work: reads the shown tab again.
    void refresh_shown_tab();
    // Reads the tables once and shows them on the floor and the set-up list,
    // whichever is shown.
    void load_tables();
    // A card's button, for the table as the card showed it.
    void table_action(const MesaRow& shown);
    // Opens the order window (modal, not blocking).
    OrderDialog* open_order_window(std::int64_t orden_id, std::int64_t mesa_id);

    QTabWidget* tabs() const { return tabs_; }
    FloorView* floor() const { return floor_; }
    OrderBoard* kitchen() const { return kitchen_; }
    OrderBoard* deliveries() const { return deliveries_; }
    TableSetupView* setup() const { return setup_; }
    QTimer* refresh_timer() const { return timer_; }

  private:
    void build_ui();
    QString shown_tab() const;
    std::int64_t user_id() const;
    void start_order(const MesaRow& shown);
    void open_active_order(const MesaRow& shown);

    DatabaseManager& db_;
    AuthSystem* auth_;
    OrderHandOver cobrar_;
    IconRenderer icon_factory_;
    QTabWidget* tabs_ = nullptr;
    FloorView* floor_ = nullptr;
    OrderBoard* kitchen_ = nullptr;
    OrderBoard* deliveries_ = nullptr;
    TableSetupView* setup_ = nullptr;
    QTimer* timer_ = nullptr;
    CatalogueLoader* catalogue_ = nullptr;
    QPointer<OrderDialog> order_dialog_;
};

}  // namespace pos
