#pragma once

#include "ui/modal_dialog.h"

class QComboBox;
class QLineEdit;
class QTableView;

namespace pos {

class ChoiceListModel;
class DatabaseManager;
class RecentPurchaseModel;

// "Nuevo Registro de Consumo": a deposit for a client, typed in or filled
// from one of the client's recent purchases (double click). A deposit the
// store accepts emits saved() and closes the window.
//
// Object names: "combo_cliente", "combo_producto", "entry_cantidad",
// "entry_notas", "btn_limpiar", "btn_confirmar_deposito",
// "tabla_compras_recientes".
class DepositDialog final : public ModalDialog {
    Q_OBJECT
  public:
    // Centred over the application; the caller opens it.
    DepositDialog(QWidget* parent, DatabaseManager& db);

    QComboBox* client_combo() const { return combo_cliente_; }
    QComboBox* product_combo() const { return combo_producto_; }
    ChoiceListModel* client_choices() const { return clientes_; }
    ChoiceListModel* product_choices() const { return productos_; }
    RecentPurchaseModel* purchases() const { return compras_; }
    QTableView* purchase_table() const { return tabla_compras_; }

    // The client picked from the list: its recent purchases.
    void load_purchases(int client_row);
    // A purchase double-clicked: product, quantity and notes from it.
    void use_purchase(int row);
    void limpiar();
    void confirmar();

  private:
    QWidget* build_form();
    QWidget* build_purchases();
    void load_choices();

    DatabaseManager& db_;
    ChoiceListModel* clientes_ = nullptr;
    ChoiceListModel* productos_ = nullptr;
    RecentPurchaseModel* compras_ = nullptr;
    QComboBox* combo_cliente_ = nullptr;
    QComboBox* combo_producto_ = nullptr;
    QLineEdit* entry_cantidad_ = nullptr;
    QLineEdit* entry_notas_ = nullptr;
    QTableView* tabla_compras_ = nullptr;
};

}  // namespace pos
