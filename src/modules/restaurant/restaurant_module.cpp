/*
 * Holds the restaurant screen: the table floor, two order boards and the table setup, each on its
 * own tab. A timer and every tab change reload only what the visible tab shows. A click on a table
 * arrives in table_action(), which opens a new order, starts service for a reservation or finds
 * the active order; the paths that yield an order end in open_order_window(). The order windows
 * share this screen's catalogue loader and its hand-over to the terminal, and their saved() signal
 * reloads the tables.
 */
#include "modules/restaurant/restaurant_module.h"

#include <exception>

#include <spdlog/logger.h>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/auth.h"
#include "core/database_manager.h"
#include "modules/restaurant/catalogue_loader.h"
#include "modules/restaurant/floor_view.h"
#include "modules/restaurant/order_board.h"
#include "modules/restaurant/restaurant_text.h"
#include "modules/restaurant/table_setup_view.h"
#include "ui/dialogs.h"
#include "ui/theme.h"

namespace pos {

using namespace restaurant;

RestaurantModule::RestaurantModule(QWidget* parent, DatabaseManager& db, AuthSystem* auth,
                                   OrderHandOver cobrar)
    : QWidget(parent), db_(db), auth_(auth), cobrar_(std::move(cobrar)) {
    setObjectName("restaurant_module");
    set_icon_factory(this, &icon_factory_);
    catalogue_ = new CatalogueLoader(db_, this);
    build_ui();
    // A timer of this screen: it stops when the screen is destroyed.
    timer_ = new QTimer(this);
    timer_->setInterval(REFRESH_MS);
    connect(timer_, &QTimer::timeout, this, &RestaurantModule::refresh_shown_tab);
    timer_->start();
    // The first load is explicit, so the floor is filled without waiting for the timer's first
    // tick.
    load_tables();
}

RestaurantModule::~RestaurantModule() = default;

void RestaurantModule::build_ui() {
    Theme::set_role(this, StyleRole::page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("tabs_restaurante");
    tabs_->setAccessibleName(QStringLiteral("Restaurante"));
    tabs_->tabBar()->setFont(Theme::font(12, true));
    tabs_->tabBar()->setDrawBase(false);
    Theme::set_role(tabs_, StyleRole::tab_view);

    floor_ = new FloorView(tabs_);
    connect(floor_, &FloorView::table_action, this, &RestaurantModule::table_action);
    kitchen_ = new OrderBoard(tabs_, db_, kitchen_board());
    deliveries_ = new OrderBoard(tabs_, db_, delivery_board());
    setup_ = new TableSetupView(tabs_, db_);
    connect(setup_, &TableSetupView::saved, this, &RestaurantModule::load_tables);
    connect(setup_, &TableSetupView::deleted, this, &RestaurantModule::load_tables);
    // The tabs are added before currentChanged is connected. QTabWidget emits that signal when the
    // first tab becomes current, and connecting earlier would start a load in the middle of
    // construction.
    tabs_->addTab(floor_, TAB_MESAS);
    tabs_->addTab(kitchen_, TAB_COCINA);
    tabs_->addTab(deliveries_, TAB_ENTREGAS);
    tabs_->addTab(setup_, TAB_GESTION);
    // A tab switched to shows what is there now, not what it showed last.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        if (shown_tab() == TAB_GESTION) {
            load_tables();
        } else {
            refresh_shown_tab();
        }
    });
    layout->addWidget(tabs_);
}

// Tabs are recognised by their caption, so the TAB_ constants are both label and key and must
// differ from one another.
QString RestaurantModule::shown_tab() const { return tabs_->tabText(tabs_->currentIndex()); }

std::int64_t RestaurantModule::user_id() const {
    if (auth_ && auth_->current_user()) return auth_->current_user()->id;
    // Without a signed-in user, orders are opened under user id 1.
    return 1;
}

// The setup tab is deliberately absent from these cases: the timer leaves it alone, and it is
// loaded only on switching to it or after a table is saved or deleted there.
void RestaurantModule::refresh_shown_tab() {
    const QString tab = shown_tab();
    if (tab == TAB_MESAS) {
        load_tables();
    } else if (tab == TAB_COCINA) {
        kitchen_->reload();
    } else if (tab == TAB_ENTREGAS) {
        deliveries_->reload();
    }
}

void RestaurantModule::load_tables() {
    std::vector<MesaRow> mesas;
    try {
        mesas = db_.get_mesas();
    } catch (const std::exception& e) {
        // The next refresh tries again; the cards keep what they showed.
        db_.logger()->error("Error cargando mesas: {}", e.what());
        return;
    }
    // Only the visible view receives the rows. If a board is showing they are dropped, and the
    // floor reads them again when its tab is selected.
    const QString tab = shown_tab();
    if (tab == TAB_GESTION)
        setup_->show_tables(std::move(mesas));
    else if (tab == TAB_MESAS)
        floor_->show_tables(mesas);
}

// Decides by the state shown on the card. Only "disponible" and "reservada" lead to a new order;
// any other state is taken as occupied and goes to its active order.
void RestaurantModule::table_action(const MesaRow& shown) {
    Dialogs& dialogs = Dialogs::instance();
    if (shown.mesa_estado == "disponible") {
        if (dialogs.ask_yes_no(this, QStringLiteral("Nueva Orden"),
                               QStringLiteral("¿Abrir pedido para esta mesa?")))
            start_order(shown);
        return;
    }
    if (shown.mesa_estado == "reservada") {
        const QString pregunta = QStringLiteral("¿El cliente ha llegado? Iniciar servicio ahora.");
        // The guest's name is optional and may also be stored empty; in both cases the question is
        // asked without the name line.
        const bool named = shown.mesa_reserva_nombre && !shown.mesa_reserva_nombre->empty();
        const QString text =
            named ? QStringLiteral("Mesa reservada para: %1\n\n%2")
                        .arg(QString::fromStdString(*shown.mesa_reserva_nombre), pregunta)
                  : pregunta;
        if (dialogs.ask_yes_no(this, QStringLiteral("Mesa Reservada"), text)) start_order(shown);
        return;
    }
    open_active_order(shown);
}

void RestaurantModule::start_order(const MesaRow& shown) {
    // The store has the last word on whether the table can be opened, since the card may be out of
    // date.
    const CrearOrdenResult r = db_.crear_orden_mesa(shown.mesa_id, user_id());
    if (!r.ok) {
        Dialogs::instance().error(
            this, QStringLiteral("Error"),
            QStringLiteral("No se pudo abrir la orden: ") + QString::fromStdString(r.message));
        load_tables();  // another till may have taken the table: show it
        return;
    }
    // Cleared only once the order is open, so a refused opening keeps the
    // guest's name on the table.
    if (shown.mesa_estado == "reservada") {
        const Result cleared = db_.update_mesa_reserva(shown.mesa_id, std::nullopt);
        // A reservation that could not be cleared is only logged: the order already exists, so its
        // window still opens.
        if (!cleared.ok) db_.logger()->error("Error limpiando reserva: {}", cleared.message);
    }
    open_order_window(r.orden_id, shown.mesa_id);
    // The order window does not block, so the floor shows the table's new state right away, behind
    // the open window.
    load_tables();
}

void RestaurantModule::open_active_order(const MesaRow& shown) {
    Dialogs& dialogs = Dialogs::instance();
    std::optional<RowRecord> activa;
    try {
        activa = db_.get_mesa_orden_activa(shown.mesa_id);
    } catch (const std::exception& e) {
        dialogs.error(this, QStringLiteral("Error"), QString::fromStdString(e.what()));
        return;
    }
    // An order found here opens directly. Finding none means the card and the orders disagree, and
    // the user may free the table by hand; a failed read returned earlier, so it never leads to
    // that offer.
    if (activa) {
        open_order_window(activa->at("orden_id").to_int(), shown.mesa_id);
        return;
    }
    if (!dialogs.ask_yes_no(
            this, QStringLiteral("Corrección de Estado"),
            QStringLiteral("No se encontró orden activa. ¿Liberar mesa manualmente?")))
        return;
    const Result r = db_.liberar_mesa(shown.mesa_id);
    if (!r.ok) dialogs.error(this, QStringLiteral("Error"), QString::fromStdString(r.message));
    // Reloaded whether or not freeing worked, so the card shows what the store holds now.
    load_tables();
}

OrderDialog* RestaurantModule::open_order_window(std::int64_t orden_id, std::int64_t mesa_id) {
    // One order window at a time: the previous one is closed before the next is built.
    if (order_dialog_) order_dialog_->close();
    auto* dialog = new OrderDialog(this, db_, orden_id, mesa_id, {catalogue_, cobrar_});
    connect(dialog, &ModalDialog::saved, this, &RestaurantModule::load_tables);
    order_dialog_ = dialog;
    dialog->open();
    return dialog;
}

}  // namespace pos
