#include "modules/pos/pos_module.h"

#include "modules/pos/product_grid.h"

// Scaffolding until the terminal is written.
namespace pos {
POSModule::POSModule(QWidget* parent, DatabaseManager& db, AuthSystem& auth, LiveRatesProvider live_rates)
    : QWidget(parent), db_(db), auth_(auth), live_rates_(std::move(live_rates)) {}
POSModule::~POSModule() = default;
nlohmann::json POSModule::_crear_nueva_venta_dict(int, const std::string&) { return {}; }
void POSModule::nueva_venta() {}
void POSModule::cambiar_venta(int) {}
void POSModule::cerrar_venta_tab(int) {}
void POSModule::render_tabs() {}
void POSModule::refresh_products() {}
void POSModule::agregar_al_carrito(const ProductRow&) {}
void POSModule::procesar_lector() {}
WeighingDialog* POSModule::abrir_ventana_pesaje(const ProductRow&) { return nullptr; }
void POSModule::update_cart_ui() {}
void POSModule::quitar_del_carrito(int) {}
void POSModule::vaciar_carrito() {}
void POSModule::refresh_payment_methods() {}
void POSModule::_save_current_settings() {}
std::vector<nlohmann::json> POSModule::_load_parked_sales() { return {}; }
void POSModule::_persist_active_sale(const nlohmann::json&) {}
void POSModule::setup_shortcuts() {}
SaleRate POSModule::current_rate() { return {}; }
nlohmann::json& POSModule::current_tab() { return ventas_activas_.at(current_index_); }
nlohmann::json& POSModule::carrito() { return current_tab()["carrito"]; }
}  // namespace pos
