/*
 * Gives the liquor-store tests their data, their screen and the gestures to work it. Clients,
 * products and past sales are written straight into the tables, while deposits and hand-outs go
 * through db(). A test seeds its rows, calls build(), and only then uses the helpers that click or
 * read, since they work on screen_. Results can be read from two sides, the list through shown()
 * and the tables through stored() and deposit_count(), so that a test can tell a wrong display
 * from a wrong record.
 */
#pragma once

// The liquor-store screen on a fresh database: clients, bottles and past
// sales to deposit from, the drop-downs picked from their lists, the
// windows driven through their entries and buttons.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "modules/liquor_store/deposit_dialog.h"
#include "modules/liquor_store/deposit_table_model.h"
#include "modules/liquor_store/dispatch_dialog.h"
#include "modules/liquor_store/liquor_store_module.h"
#include "modules/liquor_store/recent_purchase_model.h"
#include "qt_support/model_checks.h"
#include "qt_support/screen_driver.h"
#include "qt_support/screen_fixture.h"
#include "support/seed_rows.h"
#include "ui/choice_list_model.h"
#include "ui/theme.h"

namespace pos::test {

// Owns the screen and the model checkers. The windows are plain pointers obtained from the screen,
// which gives null once a window has closed.
class LiquorTest : public ScreenTest {
  protected:
    LiquorTest() : ScreenTest({.shop_look = true}) {}
    void TearDown() override {
        // The checkers watch models that belong to the screen, so they go first; the screen works
        // on db(), so it goes before the base class tears down.
        checked_.clear();
        screen_.reset();
        ScreenTest::TearDown();
    }

    // The surname is left empty, which is why the list and the dispatch window show "Ana " with a
    // space at the end.
    std::int64_t client(const std::string& nombre, const std::string& documento) {
        return seed_row(server(), "cliente",
                        {{"cliente_nombre", nombre},
                         {"cliente_apellido", ""},
                         {"cliente_numero_documento", documento}});
    }
    // The unit decides whether a product can be deposited: one sold by "Kilogramo" is not offered.
    // The code is made from the name, so products of the same name would share a code.
    std::int64_t product(const std::string& nombre, const std::string& unidad = "Botella") {
        return seed_row(server(), "producto",
                        {{"producto_codigo", "C-" + nombre},
                         {"producto_nombre", nombre},
                         {"producto_tipo_unidad", unidad}});
    }
    // A past sale of the client: (product, quantity) lines.
    void sale(const std::string& codigo, std::int64_t cliente,
              const std::vector<std::pair<std::int64_t, std::string>>& lines) {
        // The sale goes in before its lines, which refer to it by venta_codigo. Prices and totals
        // are filler, as the tests look only at product, quantity, ticket and date.
        seed_row(server(), "venta",
                 {{"venta_codigo", codigo},
                  {"venta_fecha", "2025-03-01"},
                  {"venta_hora", "10:00:00"},
                  {"cliente_id", cliente}});
        for (const auto& [producto, cantidad] : lines)
            seed_row(server(), "venta_detalle",
                     {{"venta_detalle_cantidad", Value::decimal(cantidad)},
                      {"venta_detalle_precio_venta", 1},
                      {"venta_detalle_total", 1},
                      {"venta_detalle_descripcion", "x"},
                      {"venta_codigo", codigo},
                      {"producto_id", producto}});
    }
    // Returns the id of the new deposit. `entregado` is compared as text, so exactly "0" means no
    // hand-out, while "0.0" would be passed on to dispatch_liquor().
    std::int64_t deposit(std::int64_t cliente, std::int64_t producto, const char* cantidad,
                         const char* entregado = "0") {
        EXPECT_TRUE(db().add_liquor_deposit(cliente, producto, cantidad).ok);
        // The highest id is that of the row just added, as long as ids grow and nothing else
        // inserts in between.
        const auto id = server().scalar("SELECT MAX(deposito_id) FROM licoreria_deposito").to_int();
        if (std::string(entregado) != "0") {
            EXPECT_TRUE(db().dispatch_liquor(id, entregado).ok);
        }
        return id;
    }
    // Handed out and state as stored.
    std::pair<std::string, std::string> stored(std::int64_t deposito) {
        const auto rows = server().query(
            "SELECT cantidad_entregada, estado FROM licoreria_deposito WHERE deposito_id = ?",
            {deposito});
        // With no such deposit the pair is two empty strings, so the comparison in the test fails
        // instead of reading a row that is not there.
        if (rows.size() != 1) return {};
        return {rows[0][0].to_string(), rows[0][1].to_string()};
    }
    std::int64_t deposit_count() {
        return server().scalar("SELECT COUNT(*) FROM licoreria_deposito").to_int();
    }

    LiquorStoreModule& build() {
        // Made without a parent, so screen_ is its only owner.
        screen_ = std::make_unique<LiquorStoreModule>(nullptr, db());
        screen_->resize(1100, 700);
        screen_->show();
        QTest::qWait(0);
        check(screen_->model());
        return *screen_;
    }
    // The checker is kept until TearDown(), so the model stays watched through everything the test
    // does next.
    void check(QAbstractItemModel* m) { checked_.push_back(std::make_unique<CheckedModel>(m)); }

    // The list as shown: one row of eight texts per deposit.
    std::vector<std::vector<std::string>> shown() const {
        std::vector<std::vector<std::string>> out;
        // Taken from the table itself, so a filter or an order applied there is part of the
        // result.
        const QAbstractItemModel* m = screen_->table()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < m->columnCount(); ++c)
                row.push_back(m->index(r, c).data().toString().toStdString());
            out.push_back(row);
        }
        return out;
    }
    void select_row(int row) {
        QTableView* t = screen_->table();
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the table around it.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
                          t->visualRect(t->model()->index(row, 1)).center());
        QTest::qWait(0);
    }
    // Selects `row` and presses "DESPACHAR"; the window that opened, if any.
    DispatchDialog* open_dispatch(int row) {
        select_row(row);
        click(screen_.get(), "btn_despachar");
        return screen_->dispatch_dialog();
    }
    // A hand-out that succeeds closes the window, so `d` may be used again only after a refusal.
    void hand_out(DispatchDialog* d, const QString& cantidad) {
        retype(d, "entry_cantidad_despacho", cantidad);
        click(d, "btn_confirmar_entrega");
    }

    DepositDialog* open_deposit() {
        click(screen_.get(), "btn_nuevo_consumo");
        DepositDialog* d = screen_->deposit_dialog();
        EXPECT_NE(d, nullptr);
        // EXPECT_NE does not stop the function, so a window that failed to open must be kept away
        // from the calls below.
        if (d) {
            check(d->client_choices());
            check(d->product_choices());
            check(d->purchases());
        }
        return d;
    }
    // Chooses the entry that starts with `start` with the keyboard, as a
    // person does on a closed drop-down (Home, then Down): each step is a
    // pick from the list.
    static void pick(QComboBox* combo, const QString& start) {
        ASSERT_NE(combo, nullptr);
        int row = -1;
        // The last match wins, so `start` should fit one entry only. Callers pass the id with its
        // dash: "1 - " does not match "12 - Ron", while a bare "1" would.
        for (int r = 0; r < combo->count(); ++r)
            if (combo->itemText(r).startsWith(start)) row = r;
        ASSERT_GE(row, 0) << start.toStdString() << " not offered";
        combo->setFocus();
        // On entry 0 already, Home would change nothing and so pick nothing; going to the end
        // first makes Home a real change.
        if (row == 0 && combo->currentIndex() == 0) QTest::keyClick(combo, Qt::Key_End);
        QTest::keyClick(combo, Qt::Key_Home);
        for (int r = 0; r < row; ++r) QTest::keyClick(combo, Qt::Key_Down);
        QTest::qWait(0);
        ASSERT_EQ(combo->currentIndex(), row) << start.toStdString();
    }
    static std::vector<std::string> offered(QComboBox* combo) {
        std::vector<std::string> out;
        for (int r = 0; r < combo->count(); ++r) out.push_back(combo->itemText(r).toStdString());
        return out;
    }
    static void double_click_purchase(DepositDialog* d, int row) {
        QTableView* t = d->purchase_table();
        const QPoint at = t->visualRect(t->model()->index(row, 1)).center();
        // A double click is a press-release pair followed by a second press.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(0);
    }

    std::unique_ptr<LiquorStoreModule> screen_;
    // Declared after screen_, so even without TearDown() the checkers would be destroyed before
    // it.
    std::vector<std::unique_ptr<CheckedModel>> checked_;
};

}  // namespace pos::test
