#pragma once

#include <vector>

#include <QWidget>

#include "core/base/payment.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pos {

// How a cash sale is paid: one row per payment line (method, the method's
// currency, the amount in it, the reference when the method asks for one),
// what is received, what is still owed, the IGTF when it is in force, and
// the change in USD or in Bs. Every figure comes from the tender arithmetic
// of core/base/payment.h; the panel only reads what is typed.
//
// Object names: per line i (from 0) "tender_line_<i>" holding
// "combo_metodo_<i>", "lbl_moneda_<i>", "entry_monto_<i>",
// "entry_referencia_<i>" (shown when the method asks for a reference) and
// "btn_quitar_pago_<i>" (with more than one line); "btn_agregar_pago",
// "btn_cambio_usd", "btn_cambio_bs", "lbl_recibido", "lbl_falta",
// "lbl_cambio", "lbl_igtf" (shown while the IGTF is in force), "lbl_sin_tasa"
// (shown while no rate is known).
class TenderPanel final : public QWidget {
    Q_OBJECT
  public:
    // `metodos`: the active methods; the first line is `first` for the whole
    // amount (the first method when `first` is not among them).
    TenderPanel(QWidget* parent, const TenderTerms& terms, std::vector<PaymentMethod> metodos,
                const PaymentMethod* first);

    // The lines as typed, settled: IGTF and change by the one arithmetic. An
    // amount that cannot be read counts as zero (the checks name it).
    Tender tender() const;
    int line_count() const { return static_cast<int>(rows_.size()); }

    // A further line offering what is still owed, in the first method not
    // used yet; the keyboard goes to its method.
    void add_line();
    void remove_line(int index);
    void set_change_currency(Currency moneda);
    void toggle_change_currency();

    // The first amount, all selected: what the cashier types over first.
    QLineEdit* first_amount() const;
    // After a refusal: the keyboard to the first field that needs mending
    // (a missing reference, an amount of zero), else to the last amount.
    void focus_to_mend();

  signals:
    void changed();

  private:
    struct Row {
        QFrame* frame = nullptr;
        QComboBox* metodo = nullptr;
        QLabel* moneda = nullptr;
        QLineEdit* monto = nullptr;
        QLineEdit* referencia = nullptr;
        QPushButton* quitar = nullptr;
    };

    void build_ui();
    QWidget* build_change_switch();
    void append_row(int metodo_index, Money monto);
    // The method chosen on a row changed: its currency, its reference field
    // and the remainder in its currency.
    void method_chosen(int row);
    const PaymentMethod& method_of(const Row& row) const;
    PaymentLine line_of(const Row& row) const;
    // The lines of every row but `skip` (-1: all).
    std::vector<PaymentLine> lines_except(int skip) const;
    void show_amount(const Row& row, Money monto) const;
    void name_rows();
    void update_figures();

    TenderTerms terms_;
    std::vector<PaymentMethod> metodos_;
    std::vector<Row> rows_;
    Currency cambio_moneda_ = Currency::usd;

    // The scroll area holds ROWS_SHOWN lines at most.
    void fit_rows();

    QScrollArea* rows_scroll_ = nullptr;
    QWidget* rows_holder_ = nullptr;
    QVBoxLayout* rows_layout_ = nullptr;
    QPushButton* btn_cambio_usd_ = nullptr;
    QPushButton* btn_cambio_bs_ = nullptr;
    QLabel* lbl_recibido_ = nullptr;
    QLabel* lbl_falta_ = nullptr;
    QLabel* lbl_cambio_ = nullptr;
    QLabel* lbl_igtf_ = nullptr;
};

}  // namespace pos
