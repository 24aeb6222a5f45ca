#pragma once

#include <QWidget>

class QPushButton;
class QTableView;

namespace pos {

class DatabaseManager;
class IconRenderer;
class PaymentMethodDialog;
class PaymentMethodModel;

// "Métodos de Pago": every payment method in a list with several rows
// selectable; new, edit (double click) and delete of the selection.
//
// Object names: "btn_nuevo_metodo", "btn_eliminar_seleccionados",
// "tabla_metodos".
class PaymentMethodsTab final : public QWidget {
    Q_OBJECT
  public:
    PaymentMethodsTab(QWidget* parent, DatabaseManager& db, IconRenderer& icons);

    void load_metodos();
    void eliminar_seleccionados();
    // Shows the method window (modal, not blocking) for the first selected
    // row, or empty for a new method; nothing for an edit without selection.
    PaymentMethodDialog* abrir_metodo(bool edit);

    PaymentMethodModel* model() const { return model_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void build_ui();
    // The columns at their widths, or wider where a heading needs it (its
    // size is known once the style has been applied).
    void fit_columns();
    QWidget* build_table();
    void update_delete_button();

    DatabaseManager& db_;
    IconRenderer& icons_;
    PaymentMethodModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QPushButton* btn_eliminar_ = nullptr;
};

}  // namespace pos
