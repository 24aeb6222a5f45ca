#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QTableView;

namespace pos {

class DatabaseManager;
class DepositDialog;
class DepositTableModel;
class DispatchDialog;
class ModalDialog;

// Consumption accounts of the liquor store: bottles a client has paid for
// and keeps in the shop, what was handed out and what is still held. New
// deposits and hand-outs open windows of their own; the list is read again
// after each.
//
// Object names: "entry_buscar_deposito", "btn_limpiar_busqueda",
// "btn_nuevo_consumo", "tabla_depositos", "btn_despachar"; the windows are
// "dialogo_despacho" and "dialogo_deposito".
class LiquorStoreModule final : public QWidget {
    Q_OBJECT
  public:
    LiquorStoreModule(QWidget* parent, DatabaseManager& db);

    // The list for the search as typed.
    void load_deposits();
    void limpiar_busqueda();
    void despachar();
    void registrar_consumo();

    DepositTableModel* model() const { return model_; }
    QTableView* table() const { return table_; }
    // The open windows, or nullptr.
    DispatchDialog* dispatch_dialog() const;
    DepositDialog* deposit_dialog() const;

  private:
    void build_ui();
    QWidget* build_header();
    QWidget* build_list();
    // Opens `dialog`; what it stores reloads the list.
    void open_reloading(ModalDialog* dialog);

    DatabaseManager& db_;
    DepositTableModel* model_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTableView* table_ = nullptr;
    QPointer<DispatchDialog> dispatch_;
    QPointer<DepositDialog> deposit_;
};

}  // namespace pos
