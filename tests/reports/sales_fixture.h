#pragma once

// Screens over registered sales: sales made at chosen moments through the
// sale service, the way the till makes them, and waiting for the documents
// the screens write in the background.

#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/base/payment.h"
#include "core/documents/printer.h"
#include "qt_support/screen_driver.h"
#include "qt_support/screen_fixture.h"
#include "support/exact_numbers.h"

// Failure messages show texts, not their bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace pos::test {

class SalesScreenTest : public ScreenTest {
  protected:
    // The clock's "now" for the screens: 3 March 2025, 14:05:09.
    static std::tm now() { return FixedClock::local(2025, 3, 3, 14, 5, 9); }
    static std::tm on(int month, int day, int hour = 10, int minute = 0, int second = 0) {
        return FixedClock::local(2025, month, day, hour, minute, second);
    }

    // A sale of one line registered at `when` through the facade, of a new
    // product with stock 100 unless `producto` names one; its code. The clock
    // goes back to now() afterwards.
    std::string sell(const std::tm& when, const std::string& precio = "1.00",
                     const std::string& tasa = "1", const std::string& tipo = "Contado",
                     const std::string& cantidad = "1", std::int64_t producto = 0) {
        if (producto == 0) {
            ++serial_;
            producto = add_product("P" + std::to_string(serial_),
                                   "Producto " + std::to_string(serial_), 1.0, 100.0);
        }
        clock_.set(when);
        SaleRecord r;
        r.usuario_id = user_id();
        r.total = Value(*Quantity::parse(cantidad) * *Money::parse(precio));
        r.items = {SaleItem{producto, "Producto " + std::to_string(producto), test::qty(cantidad),
                            test::usd(precio)}};
        r.tipo_pago = tipo;
        r.tasa = test::rate(tasa);
        const Result res = db().process_sale(r);
        clock_.set(now());
        EXPECT_TRUE(res.ok) << res.message;
        return res.message;
    }

    // A one-line sale of `precio` at `tasa` paid by `lines` (amounts in each
    // method's currency) with the change in `cambio`, registered at `when`;
    // its code.
    struct Paid {
        const char* metodo;
        const char* monto;
        const char* referencia = "";
    };
    std::string sell_paid(const std::tm& when, const std::string& precio, const std::string& tasa,
                          const std::vector<Paid>& lines, Currency cambio = Currency::usd) {
        ++serial_;
        const std::int64_t producto = add_product(
            "P" + std::to_string(serial_), "Producto " + std::to_string(serial_), 1.0, 100.0);
        const std::vector<PaymentMethod> metodos = db().payment_methods();
        std::vector<PaymentLine> tender;
        for (const Paid& p : lines)
            for (const PaymentMethod& m : metodos)
                if (m.nombre == p.metodo)
                    tender.push_back(
                        make_line(m, test::usd(p.monto), test::rate(tasa), p.referencia));
        clock_.set(when);
        SaleRecord r;
        r.usuario_id = user_id();
        r.total = Value(test::usd(precio));
        r.items = {SaleItem{producto, "Producto " + std::to_string(producto), test::qty("1"),
                            test::usd(precio)}};
        r.tasa = test::rate(tasa);
        r.tender = settle(std::move(tender), cambio, {test::usd(precio), r.tasa, db().igtf()});
        const Result res = db().process_sale(r);
        clock_.set(now());
        EXPECT_TRUE(res.ok) << res.message;
        return res.message;
    }

    // Waits until the boxes shown number `count` (documents answer from
    // their own thread, through the event loop).
    bool wait_for_boxes(std::size_t count) {
        return QTest::qWaitFor([&] { return dialogs_->calls().size() >= count; }, 20000);
    }

    std::filesystem::path documents(const char* folder) const {
        return home_ / "Desktop" / "Sistema_POS_Data" / folder;
    }
    // The shown top-level window of this title.
    static QWidget* window_titled(const QString& title) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == title) return w;
        return nullptr;
    }

    int serial_ = 0;
};

}  // namespace pos::test
