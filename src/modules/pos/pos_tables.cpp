#include "modules/pos/pos_module.h"

// Scaffolding until the table tabs are written.
namespace pos {
void POSModule::on_mesa_change(const QString&) {}
void POSModule::cargar_orden_restaurante(std::int64_t, std::int64_t, const QString&) {}
void POSModule::load_order_from_restaurant(const QVariant&, const QVariant&) {}
}  // namespace pos
