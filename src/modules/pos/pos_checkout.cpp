#include "modules/pos/pos_module.h"

// Scaffolding until the checkout is written.
namespace pos {
void POSModule::on_pay_type_change(const QString&) {}
CreditSaleModal* POSModule::abrir_modal_credito() { return nullptr; }
void POSModule::set_client_from_modal(const QStringList&) {}
void POSModule::limpiar_cliente() {}
void POSModule::finalizar_venta() {}
}  // namespace pos
