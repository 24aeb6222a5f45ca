#pragma once

// The sales terminal as a top-level window on a fresh database, with helpers
// to find its controls, fill its cart, wait for the product grid and read
// what was parked. Shared by the terminal's and the checkout's tests.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <nlohmann/json.hpp>

#include "components/credit_sale_dialog.h"
#include "core/base/sale_tab.h"
#include "core/documents/printer.h"
#include "modules/pos/checkout_dialog.h"
#include "modules/pos/pos_module.h"
#include "modules/pos/product_grid.h"
#include "modules/pos/weighing_dialog.h"
#include "qt_support/screen_driver.h"
#include "qt_support/screen_fixture.h"
#include "support/seed_rows.h"
#include "ui/ui_components.h"

namespace pos::test {

class TerminalTest : public ScreenTest {
  protected:
    TerminalTest() : ScreenTest({.print_log = true}) {}
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CreditSaleDialog*>(w) || qobject_cast<CheckoutDialog*>(w)) w->close();
        terminal_.reset();
        ScreenTest::TearDown();
    }

    // Builds and shows the terminal (a terminal already open is closed
    // first), with the live rates of `live_`.
    POSModule& open_terminal() {
        return open_terminal([this] { return live_; });
    }
    // The same with the given live rates (empty: the shell holds none) and
    // for `who` (the administrator by default).
    POSModule& open_terminal(LiveRatesProvider live, AuthSystem* who = nullptr) {
        terminal_.reset();
        QTest::qWait(0);
        terminal_ =
            std::make_unique<POSModule>(nullptr, db(), who ? *who : auth(), std::move(live));
        terminal_->resize(1280, 800);
        terminal_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(terminal_.get()));
        settle_grid();
        return *terminal_;
    }

    POSModule& term() { return *terminal_; }

    // A control by object name, or nullptr.
    template <class T = QWidget>
    T* child(const QString& name) const {
        return terminal_->findChild<T*>(name);
    }

    void settle_grid() {
        ProductGrid* grid = terminal_->product_grid();
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([grid] { return !grid->settling(); }, 10000));
    }

    // The codes of the cards on show, in order.
    std::vector<std::string> shown_codes() {
        settle_grid();
        std::vector<std::string> out;
        ProductGrid* grid = terminal_->product_grid();
        for (int i = 0; i < grid->shown_count(); ++i) out.push_back(grid->shown(i).codigo);
        return out;
    }

    ProductRow product(const std::string& codigo) {
        for (const ProductRow& p : db().get_products_by_code(codigo))
            if (p.codigo == codigo) return p;
        ADD_FAILURE() << "no product " << codigo;
        return {};
    }
    // Clicks on the product's card, as the grid reports them.
    void add_to_cart(const std::string& codigo, int times = 1) {
        const ProductRow p = product(codigo);
        for (int i = 0; i < times; ++i) terminal_->agregar_al_carrito(p);
    }
    // A cart line with its price and quantity written as decimals.
    static CartLine cart_line(std::int64_t id, const std::string& nombre, const char* precio,
                              const char* cantidad, const std::string& unidad = "Unidad") {
        CartLine line;
        line.id = id;
        line.nombre = nombre;
        line.precio = Money::parse(precio).value();
        line.cantidad = Quantity::parse(cantidad).value();
        line.unidad = unidad;
        return line;
    }
    // Parks a tab record for the logged-in user as another till (or an
    // older version of this one) wrote it.
    void park(std::int64_t tab_id, const nlohmann::json& record) {
        seed_row(server(), "carrito_temporal",
                 {{"usuario_id", user_id()}, {"tab_id", tab_id}, {"carrito_data", record.dump()}});
    }

    void scan(const QString& code) {
        QLineEdit* scanner = terminal_->scanner_entry();
        scanner->setText(code);
        QTest::keyClick(scanner, Qt::Key_Return);
    }

    // The texts of the toasts now on the terminal's window.
    std::vector<QString> toasts() const {
        std::vector<QString> out;
        for (auto* t : terminal_->window()->findChildren<ToastNotification*>())
            for (auto* l : t->findChildren<QLabel*>()) out.push_back(l->text());
        return out;
    }
    bool toast_shown(const QString& message) const {
        return pos::test::toast_shown(terminal_->window(), message);
    }

    // The terminal's window active, with its keys bound (100 ms after building).
    void activate() {
        QTest::qWait(150);
        terminal_->raise();
        QApplication::setActiveWindow(terminal_.get());
        terminal_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(terminal_.get()));
    }

    // The open weighing window.
    WeighingDialog* pesaje() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<WeighingDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // The open client picker.
    CreditSaleDialog* open_modal() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<CreditSaleDialog*>(w); m && m->isVisible()) return m;
        return nullptr;
    }

    // Parked copies of a user: tab id -> record, by tab id.
    std::vector<std::pair<std::int64_t, nlohmann::json>> parked_copies(std::int64_t usuario) {
        std::vector<std::pair<std::int64_t, nlohmann::json>> out;
        for (const Row& r : server().query(
                 "SELECT tab_id, carrito_data FROM carrito_temporal WHERE usuario_id = ? "
                 "ORDER BY tab_id",
                 {Value(static_cast<long long>(usuario))}))
            out.emplace_back(r.at(0).to_int(), nlohmann::json::parse(r.at(1).to_string()));
        return out;
    }
    // The logged-in user's parked copy of a tab as written ("" when there is none).
    std::string parked_text(std::int64_t tab_id) {
        const Value v = server().scalar(
            "SELECT carrito_data FROM carrito_temporal WHERE usuario_id = ? AND tab_id = ?",
            {user_id(), tab_id});
        return v.is_null() ? std::string() : v.to_string();
    }

    std::vector<std::int64_t> tab_ids() const {
        std::vector<std::int64_t> ids;
        for (const SaleTab& t : terminal_->ventas_activas()) ids.push_back(t.id);
        return ids;
    }

    std::int64_t count(const std::string& table) {
        return server().scalar("SELECT COUNT(*) FROM " + table).to_int();
    }

    void finalizar() { click(terminal_.get(), "btn_finalizar"); }

    std::int64_t add_client(const std::string& nombre, double limite) {
        const Result r = db().add_client(nombre, "V-" + std::to_string(count("cliente") + 100),
                                         "0414", Value(limite));
        EXPECT_TRUE(r.ok) << r.message;
        return server().scalar("SELECT MAX(cliente_id) FROM cliente").to_int();
    }

    LiveRates live_;
    std::unique_ptr<POSModule> terminal_;
};

}  // namespace pos::test
