#pragma once

#include <cstdint>
#include <functional>

#include <QPointer>

#include "core/base/table_order_handover.h"
#include "ui/modal_dialog.h"

class QLabel;
class QTableView;

namespace pos {

class CatalogueLoader;
class DatabaseManager;
class OrderLinesModel;
class ProductSelectorDialog;

// Hands an order to the sales terminal.
using OrderHandOver = std::function<void(const TableOrderHandover& order)>;

struct OrderDialogHooks {
    CatalogueLoader* catalogue = nullptr;
    OrderHandOver cobrar;  // empty: no terminal to reach
};

// "Detalle de Orden #{id}": the order's state, lines and total, read from the
// store on opening and after each addition; products are added through the
// selector; the kitchen ticket, the pre-bill and the hand-over to the sales
// terminal. The documents are written in the background; their outcome is
// shown when the file is there (or could not be written). Sending the order
// to the kitchen stores its state and emits saved() (the tables change).
//
// The waiter learns here, not at the terminal, that the register is closed:
// a line under the header says so, and the hand-over is refused.
//
// Object names: "order_window", "lbl_orden_titulo", "lbl_orden_estado",
// "lbl_caja_cerrada", "lista_lineas", "lbl_total_pedido",
// "btn_anadir_productos", "btn_precuenta", "btn_comanda", "btn_cobrar".
class OrderDialog final : public ModalDialog {
    Q_OBJECT
  public:
    OrderDialog(QWidget* parent, DatabaseManager& db, std::int64_t orden_id, std::int64_t mesa_id,
                OrderDialogHooks hooks);

    std::int64_t orden_id() const { return orden_id_; }
    // Lines, total and state from the store.
    void refresh();
    // "+ AÑADIR PRODUCTOS": opens the selector (modal, not blocking).
    ProductSelectorDialog* abrir_selector();
    void imprimir_precuenta();
    void enviar_a_cocina();
    void cobrar();

    OrderLinesModel* model() const { return model_; }

  private:
    void build_ui();
    QWidget* build_header();
    void show_estado();
    // True unless the store says the register is closed (a failed question
    // leaves the decision to the terminal).
    bool register_open();

    DatabaseManager& db_;
    std::int64_t orden_id_;
    std::int64_t mesa_id_;
    OrderDialogHooks hooks_;
    OrderLinesModel* model_ = nullptr;
    QTableView* lines_ = nullptr;
    QLabel* lbl_estado_ = nullptr;
    QLabel* lbl_total_ = nullptr;
    QLabel* lbl_caja_cerrada_ = nullptr;
    QPointer<ProductSelectorDialog> selector_;
};

}  // namespace pos
