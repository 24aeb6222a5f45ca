/*
 * Links the sale tabs to restaurant tables and to the orders kept for them in the database. The
 * link is the pair mesa_id and orden_id in a SaleTab, and the table selector mirrors it. It is
 * made in two ways: the cashier picks a table and on_mesa_change loads its open order or creates
 * one, or an order arrives from the floor and load_order_from_restaurant shows it in a tab.
 * sync_cart_to_order carries the cart back to the linked order. build_table_selector must have
 * filled mesas_ before a table can be found by its text or id.
 */
#include <exception>
#include <stdexcept>

#include <spdlog/logger.h>
#include <QBoxLayout>
#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/auth.h"
#include "core/database_manager.h"
#include "modules/pos/pos_module.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {

namespace {

const QString VENTA_DIRECTA = QStringLiteral("Venta Directa");
const QString MESA_PREFIX = QStringLiteral("Mesa ");

// The order's lines; none when they cannot be read (logged).
std::vector<OrdenDetalleRow> orden_detalle(DatabaseManager& db, std::int64_t orden_id) {
    try {
        return db.get_orden_detalle(orden_id);
    } catch (const std::exception& e) {
        db.logger()->error("Error cargando orden: {}", e.what());
        return {};
    }
}

// A cart line from an order line: the order's price, not the product's.
CartLine order_line(const OrdenDetalleRow& d) {
    // The fields not set here (codigo, stock, impuesto, subtotal, max_stock) keep the defaults of
    // CartLine; callers fill in those they need.
    CartLine line;
    line.id = d.id;
    line.nombre = d.nombre;
    line.precio = d.precio;
    line.cantidad = d.cantidad;
    line.unidad = d.unidad;
    return line;
}

// An order line sent from the floor, with the product as it is now.
CartLine floor_line(const OrdenDetalleRow& d, const RowRecord& producto) {
    CartLine line = order_line(d);
    const Value* nombre = producto.find("nombre");
    // The product's present name replaces the one stored with the order, and a record without that
    // column gives an empty name. Price, quantity and unit stay as ordered.
    line.nombre = nombre ? nombre->to_string() : std::string();
    if (const Value* codigo = producto.find("codigo"); codigo && !codigo->is_null())
        line.codigo = codigo->to_string();
    // Only a stock value that does not convert is tolerated; any other exception leaves this
    // function.
    if (const Value* stock = producto.find("stock")) {
        try {
            line.stock = stock->to_quantity();
        } catch (const std::invalid_argument&) {  // informational: left out
        }
    }
    line.impuesto = Money();
    // Worked out from the order's own figures: 2 units at 3.50 give 7.00, even if the product's
    // price has changed since.
    line.subtotal = d.cantidad * d.precio;
    return line;
}

}  // namespace

void POSModule::build_table_selector(QBoxLayout* into) {
    try {
        mesas_ = db_.get_mesas();
    } catch (const std::exception& e) {
        // An emptied list makes a failed read end like a restaurant without tables: no selector is
        // built, which is why the other methods test combo_mesa_ before using it.
        mesas_.clear();
        db_.logger()->error("Error cargando mesas: {}", e.what());
    }
    // Without tables there is nothing to link a tab to by hand.
    if (mesas_.empty()) return;

    combo_mesa_ = new QComboBox(this);
    combo_mesa_->setObjectName("combo_mesa");
    combo_mesa_->setAccessibleName(QStringLiteral("Mesa"));
    // The first item added becomes the current one, so the selector starts on the direct sale.
    // on_mesa_change recognises the entries by their exact text, so both sides must use the same
    // constants.
    combo_mesa_->addItem(VENTA_DIRECTA);
    for (const auto& m : mesas_) combo_mesa_->addItem(MESA_PREFIX + qs(m.mesa_numero));
    Theme::apply_combo_style(combo_mesa_);
    // Only the cashier's choice links; show_table_of_tab sets it silently.
    connect(combo_mesa_, &QComboBox::activated, this,
            [this](int index) { on_mesa_change(combo_mesa_->itemText(index)); });
    // Qt runs slots in the order they were connected, so the focus goes to the scanner after
    // on_mesa_change and its dialogs are done.
    connect(combo_mesa_, &QComboBox::activated, this, &POSModule::focus_scanner);
    combo_mesa_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (into) into->addWidget(combo_mesa_);
}

// Turns a selector entry back into its table: "Mesa 12" leaves "12", which is compared as text
// with mesa_numero. The direct sale entry lacks the prefix and gives nullopt, as does a number
// that is not in mesas_.
std::optional<MesaRow> POSModule::mesa_by_text(const QString& text) const {
    if (!text.startsWith(MESA_PREFIX)) return std::nullopt;
    const std::string numero = text.mid(MESA_PREFIX.size()).toStdString();
    for (const auto& m : mesas_)
        if (m.mesa_numero == numero) return m;
    return std::nullopt;
}

// Brings the selector in line with the current tab. It falls back to the direct sale when no tab
// is current, when the tab has no table, or when its table is not in mesas_.
void POSModule::show_table_of_tab() {
    if (!combo_mesa_) return;
    QString text = VENTA_DIRECTA;
    if (current_index_ >= 0 && current_index_ < static_cast<int>(ventas_activas_.size())) {
        if (const auto mesa_id = current_tab().mesa_id) {
            for (const auto& m : mesas_)
                if (m.mesa_id == *mesa_id) text = MESA_PREFIX + qs(m.mesa_numero);
        }
    }
    const QSignalBlocker block(combo_mesa_);
    combo_mesa_->setCurrentText(text);
}

// Applies the cashier's choice to the current tab. The ids are written only once an order has been
// found or created, so a failed query or a refused question leaves the tab's link untouched.
void POSModule::on_mesa_change(const QString& text) {
    if (current_index_ < 0 || current_index_ >= static_cast<int>(ventas_activas_.size())) return;
    auto reset_selector = [this] {
        if (!combo_mesa_) return;
        const QSignalBlocker block(combo_mesa_);
        combo_mesa_->setCurrentText(VENTA_DIRECTA);
    };

    // Back to a direct sale: both ids are cleared together, and the lines already in the cart
    // stay.
    if (text == VENTA_DIRECTA) {
        current_tab().mesa_id = std::nullopt;
        current_tab().orden_id = std::nullopt;
        _save_current_settings();
        return;
    }
    const auto mesa = mesa_by_text(text);
    if (!mesa) {
        _save_current_settings();
        return;
    }

    // Left empty, this means that the table has no open order and a new one is created below.
    std::optional<RowRecord> activa;
    try {
        activa = db_.get_mesa_orden_activa(mesa->mesa_id);
    } catch (const std::exception& e) {
        db_.logger()->error("Error consultando mesa: {}", e.what());
        Dialogs::instance().error(window(), QStringLiteral("Error"),
                                  QStringLiteral("No se pudo asignar la mesa."));
        reset_selector();
        return;
    }

    if (activa) {
        const Value* orden = activa->find("orden_id");
        const bool cargar = Dialogs::instance().ask_yes_no(
            window(), QStringLiteral("Mesa Ocupada"),
            QStringLiteral("La %1 ya tiene una orden abierta. ¿Desea cargar los productos "
                           "actuales de esa mesa?")
                .arg(text));
        // An open order without a usable id cannot be loaded, so it takes the same way out as a
        // "no".
        if (!cargar || !orden || orden->is_null()) {
            // The tab keeps whatever link it had; nothing is saved.
            reset_selector();
            return;
        }
        cargar_orden_restaurante(orden->to_int(), mesa->mesa_id, text);
    } else {
        CrearOrdenResult creada;
        try {
            creada = db_.crear_orden_mesa(mesa->mesa_id, user_id_);
        } catch (const std::exception& e) {
            // An exception becomes a failed result, so that both kinds of failure share the
            // handling below. The fields are ok, orden_id and message.
            creada = {false, 0, e.what()};
        }
        if (!creada.ok) {
            db_.logger()->error("Error creando orden: {}", creada.message);
            Dialogs::instance().error(window(), QStringLiteral("Error"),
                                      QStringLiteral("No se pudo asignar la mesa."));
            reset_selector();
            return;
        }
        // The new order takes over the tab as it stands: unlike the branch above, this one does
        // not replace the cart.
        current_tab().mesa_id = mesa->mesa_id;
        current_tab().orden_id = creada.orden_id;
    }
    _save_current_settings();
}

// Links the current tab to an existing order and replaces its whole cart with the order's lines;
// whatever was in the cart before is lost. Saving the settings is left to the caller.
void POSModule::cargar_orden_restaurante(std::int64_t orden_id, std::int64_t mesa_id,
                                         const QString& text) {
    if (current_index_ < 0 || current_index_ >= static_cast<int>(ventas_activas_.size())) return;
    const std::vector<OrdenDetalleRow> detalle = orden_detalle(db_, orden_id);
    SaleTab& tab = current_tab();
    tab.mesa_id = mesa_id;
    tab.orden_id = orden_id;
    if (combo_mesa_) {
        const QSignalBlocker block(combo_mesa_);
        combo_mesa_->setCurrentText(text);
    }
    std::vector<CartLine> lines;
    for (const auto& d : detalle) {
        CartLine line = order_line(d);
        // The limit is given in thousandths: 9999 * 1000 is 9999 whole units. These lines are
        // built without looking up the product, so no real stock figure is at hand.
        line.max_stock = Quantity::from_thousandths(9999 * 1000);
        lines.push_back(std::move(line));
    }
    // The cart is the tab's own list, so carrito() now answers the order's lines.
    tab.carrito = std::move(lines);
    // Comes last because the new cart must be in the tab before the display is refreshed.
    update_cart_ui();
}

void POSModule::load_order_from_restaurant(const TableOrderHandover& order) {
    const std::int64_t orden_id = order.orden_id;
    // An order is never given a second tab here: if one already holds it, that tab is shown with
    // its cart as it is, without reading the order again. Tabs without an order have an empty
    // orden_id, which equals no number.
    for (int i = 0; i < static_cast<int>(ventas_activas_.size()); ++i) {
        if (ventas_activas_[i].orden_id == orden_id) {
            cambiar_venta(i);
            return;
        }
    }

    // The tab is filled as a local value and joins ventas_activas_ only when complete.
    SaleTab tab = next_new_tab();
    tab.orden_id = orden_id;
    tab.mesa_id = order.mesa_id;

    for (const auto& d : orden_detalle(db_, orden_id)) {
        std::optional<RowRecord> producto;
        try {
            producto = db_.get_product_by_id(d.id);
        } catch (const std::exception& e) {
            db_.logger()->error("Error buscando producto {}: {}", d.id, e.what());
        }
        if (!producto) continue;  // the product is gone: its line is dropped
        tab.carrito.push_back(floor_line(d, *producto));
    }

    // Orders from the floor always get their tab, past the eight-tab limit.
    ventas_activas_.push_back(std::move(tab));
    // The new tab is the last one: with three tabs after the push, its index is 2.
    cambiar_venta(static_cast<int>(ventas_activas_.size()) - 1);
    // Nothing to dismiss, and on the terminal's own window, in front of the
    // cashier: the main window lies behind it.
    show_toast(this, QStringLiteral("Orden #%1 cargada. Proceda al pago.").arg(orden_id),
               QStringLiteral("success"), ToastPlace::own_window);
}

// Sends the current tab's whole cart, not just the changed line, to its linked order. Tabs without
// an order are skipped, while an empty cart is still sent, as an empty list.
void POSModule::sync_cart_to_order() {
    if (current_index_ < 0 || current_index_ >= static_cast<int>(ventas_activas_.size())) return;
    const SaleTab& tab = current_tab();
    if (!tab.orden_id) return;
    const std::int64_t orden_id = *tab.orden_id;
    std::vector<RowRecord> items;
    for (const CartLine& line : tab.carrito) {
        items.emplace_back(
            std::vector<std::pair<std::string, Value>>{{"id", Value(line.id)},
                                                       {"nombre", Value(line.nombre)},
                                                       {"cantidad", Value(line.cantidad)},
                                                       {"precio", Value(line.precio)},
                                                       {"unidad", Value(line.unidad)}});
    }
    // The cashier is not told: the order catches up on the next change.
    try {
        const Result r = db_.save_orden_detalle(orden_id, items);
        // The store can fail in two ways, by a result that is not ok or by an exception; both end
        // in the log.
        if (!r.ok) db_.logger()->error("Error sincronizando orden: {}", r.message);
    } catch (const std::exception& e) {
        db_.logger()->error("Error sincronizando orden: {}", e.what());
    }
}

}  // namespace pos
