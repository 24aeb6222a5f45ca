#pragma once

#include <optional>

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include "core/base/money.h"
#include "core/rates/rate_sync.h"
#include "core/records/product_rows.h"
#include "ui/modal_dialog.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pos {

// "Venta por {unit}": the amount of a product sold by weight. Modal but not
// blocking; an amount that fits the stock is handed out by weighed() and the
// dialog closes.
class WeighingDialog final : public ModalDialog {
    Q_OBJECT
  public:
    // `en_carrito`: what the cart's line of the product already holds (zero
    // without one); the weighed amount must fit the stock together with it.
    WeighingDialog(QWidget* parent, const ProductRow& product, SaleRate rate, Quantity en_carrito);

    // "Kg" for Kilogramo, "Lb" for Libra.
    static QString abbreviation(const std::string& unidad);
    // The typed amount; nothing for text that is no decimal number.
    static std::optional<Quantity> parse_cantidad(const QString& text);

    QLineEdit* entry() const { return entry_; }
    QLabel* subtotal_label() const { return lbl_subtotal_; }
    QLabel* subtotal_bs_label() const { return lbl_subtotal_bs_; }
    const SaleRate& rate() const { return rate_; }

    // Return or the button: checks the amount and hands it out.
    void confirmar();

    // A burst this long, each key this close to the last and Return as close
    // after, came from a barcode scanner: scanners send a key every few
    // milliseconds, a person's keys are further apart.
    static constexpr int SCAN_MIN_KEYS = 6;
    static constexpr qint64 SCAN_GAP_MS = 50;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    // An amount above zero that fits the stock with the cart's line.
    void weighed(pos::Quantity cantidad);

  private:
    void update_subtotal();
    // Whether the entry's key press ends a scanner's burst; it counts the
    // keys of the burst as it goes.
    bool ends_a_scan(const QKeyEvent& key);
    void refuse_scan();

    ProductRow product_;
    SaleRate rate_;
    Quantity en_carrito_;
    QString unidad_;
    QString abrev_;
    QLineEdit* entry_ = nullptr;
    QLabel* lbl_subtotal_ = nullptr;
    QLabel* lbl_subtotal_bs_ = nullptr;
    QElapsedTimer typing_clock_;
    qint64 last_key_ms_ = -1;
    int burst_keys_ = 0;
};

}  // namespace pos
