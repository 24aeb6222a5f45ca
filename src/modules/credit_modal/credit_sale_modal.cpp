#include "modules/credit_modal/credit_sale_modal.h"

// Scaffolding until the picker is written.
namespace pos {
CreditSaleModal::CreditSaleModal(QWidget* parent, DatabaseManager&, Callback callback)
    : QWidget(parent), callback_(std::move(callback)) {}
}  // namespace pos
