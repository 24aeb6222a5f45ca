#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "core/base/payment.h"
#include "ui/modal_dialog.h"

class QLabel;
class QPushButton;

namespace pos {

class TenderPanel;

// What the confirmation of a sale shows and settles against.
struct CheckoutOffer {
    QString summary;      // the lines, the total, the credit and table notes
    TenderTerms terms;    // the total in USD, the sale's rate, the IGTF in force
    QString rate_name;    // "BCV", "USDT", "EURO"
    QString rate_notice;  // the rate missing or out of date; empty while in force
    bool credito = false;
    std::vector<PaymentMethod> metodos;   // the active methods
    std::optional<PaymentMethod> metodo;  // the tab's
};

// "Confirmar Finalización": the sale's summary, its total in USD and in Bs
// and, for a cash sale, the tender panel; Return registers, Escape goes
// back to the cart. A credit sale has no tender. F3 adds a payment line,
// F4 switches the change between USD and Bs. A tender the checks refuse is
// named in a box and the keyboard goes to the field to mend.
//
// Object names: "lbl_resumen", "lbl_total_usd", "lbl_total_bs", "lbl_tasa_aviso"
// (with a notice), "tender_panel"
// (cash sales), "btn_confirmar_venta", "btn_cancelar_venta".
class CheckoutDialog final : public ModalDialog {
    Q_OBJECT
  public:
    CheckoutDialog(QWidget* parent, CheckoutOffer offer);

    TenderPanel* tender_panel() const { return panel_; }
    // Return or the button: checks the tender, hands it out and closes.
    void confirmar();

  signals:
    // The tender to register (no lines for a credit sale).
    void confirmed(const pos::Tender& tender);

  private:
    void build_ui();
    QWidget* build_totals(QWidget* parent);
    QWidget* build_buttons(QWidget* parent);

    CheckoutOffer offer_;
    TenderPanel* panel_ = nullptr;
    QPushButton* btn_confirmar_ = nullptr;
};

}  // namespace pos
