#pragma once

#include <cstdint>
#include <optional>

#include <QFrame>
#include <QString>

#include "ui/icon_renderer.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;

namespace pos {

class AuthSystem;
class DatabaseManager;
class DebtorListModel;
class PaymentDialog;
class ReceivableTableModel;

// "Cuentas por Cobrar": what the credit clients owe, what is overdue, and a
// payment ("abono") against one receivable while the register is open. The
// lists are rebuilt from the database at opening and after each payment.
//
// Object names: "entry_buscar_deudor", "lista_deudores", "lbl_total_cartera",
// "lbl_vencido", "panel_detalle" (a stack of "lbl_sin_seleccion" and
// "detalle_cliente"), "lbl_cliente_nombre", "lbl_cliente_doc",
// "btn_registrar_abono", "btn_historial", "tabla_cuentas".
class AccountsReceivableModule final : public QFrame {
    Q_OBJECT
  public:
    AccountsReceivableModule(QWidget* parent, DatabaseManager& db, AuthSystem& auth);
    ~AccountsReceivableModule() override;

    void load_global_data();
    void render_client_list(const QString& filter = QString());
    void filter_clients();
    void select_client(std::int64_t cliente_id);
    // "Registrar Abono": the selected receivable, else the first one.
    PaymentDialog* open_payment_modal_auto();
    // The payment window for that receivable of the shown client; nullptr
    // when it was refused (closed register, unknown receivable).
    PaymentDialog* open_payment_modal(std::int64_t cuenta_id);
    void show_history();

    std::optional<std::int64_t> selected_client() const { return selected_client_; }
    DebtorListModel* debtor_model() const { return debtors_; }
    ReceivableTableModel* receivable_model() const { return cuentas_; }

  private:
    void build_ui();
    QWidget* build_header();
    QWidget* build_kpi_card(const QString& title, const QString& icon, const char* icon_colour,
                            const char* value_name, QLabel*& value);
    QWidget* build_list_panel();
    QWidget* build_detail_panel();
    QWidget* build_detail();
    QTableView* build_receivable_table(QWidget* parent);
    void reload_receivables();
    void on_debtor_chosen(const QModelIndex& index);
    void after_payment();
    // `what` (the driver's text) goes to the log after `context`; the box
    // says `advice`.
    void show_error(const char* context, const char* what, const QString& advice);
    std::int64_t user_id() const;

    DatabaseManager& db_;
    AuthSystem& auth_;
    IconRenderer icon_factory_;
    DebtorListModel* debtors_ = nullptr;
    ReceivableTableModel* cuentas_ = nullptr;
    QLabel* lbl_total_cartera_ = nullptr;
    QLabel* lbl_vencido_ = nullptr;
    QLineEdit* entry_buscar_ = nullptr;
    QTableView* lista_deudores_ = nullptr;
    QStackedWidget* panel_detalle_ = nullptr;
    QLabel* lbl_nombre_ = nullptr;
    QLabel* lbl_doc_ = nullptr;
    QTableView* tabla_cuentas_ = nullptr;
    std::optional<std::int64_t> selected_client_;
};

}  // namespace pos
