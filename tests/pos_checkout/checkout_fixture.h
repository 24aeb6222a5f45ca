/*
 * Runs a real POSModule against the test database and gives tests short ways to fill the cart,
 * press the sale button and read the rows that result. open_terminal must come before any helper
 * that touches terminal_. The exchange rates come from live_, which the terminal reads through a
 * callback.
 */
#pragma once

// The sales terminal on a fresh database, driven through its object names,
// for the checkout and the table-tab tests.

#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <nlohmann/json.hpp>

#include "core/services/sale_service.h"
#include "modules/credit_modal/credit_sale_modal.h"
#include "modules/pos/pos_module.h"
#include "modules/pos/product_grid.h"
#include "qt_support/screen_fixture.h"

namespace pos {

// Friend of POSModule: the sale record the checkout would hand over.
struct CheckoutProbe {
    // Tab and rate are taken as they stand at the call, so select the tab first.
    static SaleRecord record(POSModule& pos, std::optional<std::int64_t> cliente_id) {
        return pos.build_sale_record(pos.current_tab(), cliente_id, pos.current_rate());
    }
};

}  // namespace pos

namespace pos::test {

class TerminalTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        PrintService::set_logger(log_.logger());  // the ticket's outcome line
    }
    void TearDown() override {
        // The credit pickers are windows of their own, so they are closed here while the terminal
        // still exists.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CreditSaleModal*>(w)) w->close();
        // The terminal uses db() and auth(), so it goes before the base class tears down.
        terminal_.reset();
        ScreenTest::TearDown();
        PrintService::set_logger(nullptr);
    }

    POSModule& open_terminal() {
        // The old terminal is destroyed and pending events handled before a new one reads the
        // parked rows.
        terminal_.reset();
        QTest::qWait(0);
        terminal_ = std::make_unique<POSModule>(nullptr, db(), auth(), [this] { return live_; });
        terminal_->resize(1280, 800);
        terminal_->show();
        return *terminal_;
    }
    POSModule& pos() { return *terminal_; }

    template <class T>
    T* child(const char* name) {
        // A missing control fails the test but still returns null, so check the pointer before
        // using it.
        T* w = terminal_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << "no control named " << name;
        return w;
    }

    ProductRow product(const std::string& codigo) {
        // The search may return other products too; only an exact code counts.
        for (const ProductRow& p : db().get_products(codigo))
            if (p.codigo == codigo) return p;
        ADD_FAILURE() << "no product " << codigo;
        return {};
    }
    // One click on the product's card as the grid would report it.
    void add_to_cart(const std::string& codigo, int times = 1) {
        // The row is read once, so repeated clicks all carry the same stock figure.
        const ProductRow p = product(codigo);
        for (int i = 0; i < times; ++i) terminal_->agregar_al_carrito(p);
    }

    // The parked copy of a tab ("" when there is none).
    std::string parked(std::int64_t tab_id) {
        const Value v = server().scalar(
            "SELECT carrito_data FROM carrito_temporal WHERE usuario_id = ? AND tab_id = ?",
            {user_id(), tab_id});
        return v.is_null() ? std::string() : v.to_string();
    }
    std::int64_t count(const std::string& table) {
        return server().scalar("SELECT COUNT(*) FROM " + table).to_int();
    }

    void finalizar() {
        QPushButton* b = child<QPushButton>("btn_finalizar");
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled());
        b->click();
    }

    CreditSaleModal* open_modal() {
        // Hidden windows are skipped, so a closed picker counts as none.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<CreditSaleModal*>(w); m && m->isVisible()) return m;
        return nullptr;
    }

    std::int64_t add_client(const std::string& nombre, double limite) {
        // The row count makes each document number different while no client is deleted.
        const Result r = db().add_client(nombre, "V-" + std::to_string(count("cliente") + 100),
                                         "0414", Value(limite));
        EXPECT_TRUE(r.ok) << r.message;
        return server().scalar("SELECT MAX(cliente_id) FROM cliente").to_int();
    }

    LiveRates live_;
    std::unique_ptr<POSModule> terminal_;
};

}  // namespace pos::test
