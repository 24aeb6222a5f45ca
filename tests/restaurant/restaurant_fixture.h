/*
 * Drives the restaurant screen as a user would, with clicks and keys, and reads the results both
 * from the widgets and straight from the database. A test first adds its rows with mesa() and
 * order_with(), then calls build(), and only then uses the helpers that look for widgets, since
 * these search below the screen. order_window() and open_selector() attach a checker to the models
 * of the windows they return. The checkers, the recorded hand-overs and the screen are members of
 * the fixture, and TearDown() releases the screen before the base class ends its own part.
 */
#pragma once

// The restaurant screen as a top-level window on a fresh database, with
// Qt's model checker over every model it shows, the hand-overs to the
// terminal recorded, and helpers to find cards, windows and rows.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "modules/restaurant/floor_view.h"
#include "modules/restaurant/mesa_table_model.h"
#include "modules/restaurant/order_board.h"
#include "modules/restaurant/order_dialog.h"
#include "modules/restaurant/order_lines_model.h"
#include "modules/restaurant/product_selector_dialog.h"
#include "modules/restaurant/restaurant_module.h"
#include "modules/restaurant/selector_list.h"
#include "modules/restaurant/table_dialog.h"
#include "modules/restaurant/table_setup_view.h"
#include "qt_support/model_checks.h"
#include "qt_support/screen_driver.h"
#include "qt_support/screen_fixture.h"
#include "ui/theme.h"

namespace pos::test {

// Before build() there is no screen: screen(), find() and the helpers based on them must not be
// called until then. The database helpers work from the start.
class RestaurantTest : public ScreenTest {
  protected:
    RestaurantTest() : ScreenTest({.shop_look = true, .print_log = true}) {}
    // The order matters. The screen goes first, while its database and the checkers still exist,
    // then the checkers, and last the base class.
    void TearDown() override {
        screen_.reset();
        checked_.clear();
        ScreenTest::TearDown();
    }

    // The screen, shown; `with_terminal` false: no terminal to hand orders to.
    RestaurantModule& build(bool with_terminal = true) {
        // Stays empty without a terminal, and the module has to notice that by itself.
        OrderHandOver cobrar;
        if (with_terminal)
            cobrar = [this](const TableOrderHandover& order) {
                handed_.emplace_back(order.orden_id, order.mesa_id);
            };
        // Has no parent widget, so the fixture alone owns it and its destruction is controlled by
        // TearDown().
        screen_ = std::make_unique<RestaurantModule>(nullptr, db(), &auth(), std::move(cobrar));
        screen_->resize(1280, 800);
        screen_->show();
        // Clicks and visibility checks need the window really shown, so this waits for the window
        // system to expose it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
        // The set-up list exists as soon as the screen does. The models of order windows and
        // selectors are added when those are opened.
        check(screen_->setup()->model());
        return *screen_;
    }
    RestaurantModule& screen() { return *screen_; }

    // The checker is kept until TearDown(), so it goes on watching during all later changes to the
    // model.
    void check(QAbstractItemModel* model) {
        checked_.push_back(std::make_unique<CheckedModel>(model));
    }

    std::int64_t mesa(const std::string& numero, const std::string& ubicacion = "Salón") {
        const Result r = db().add_mesa(numero, ubicacion);
        EXPECT_TRUE(r.ok) << r.message;
        // The new id is read back as the highest one, which holds as long as no other table is
        // added between the two statements.
        return server().scalar("SELECT MAX(mesa_id) FROM restaurante_mesa").to_int();
    }
    std::string mesa_estado(std::int64_t mesa_id) {
        return server()
            .scalar("SELECT mesa_estado FROM restaurante_mesa WHERE mesa_id = ?", {mesa_id})
            .to_string();
    }
    std::string orden_estado(std::int64_t orden_id) {
        return server()
            .scalar("SELECT orden_estado FROM restaurante_orden WHERE orden_id = ?", {orden_id})
            .to_string();
    }
    // Counts orders in any state, paid ones too, so 0 means that the table's history is gone as
    // well.
    std::int64_t orders_of(std::int64_t mesa_id) {
        return server()
            .scalar("SELECT COUNT(*) FROM restaurante_orden WHERE mesa_id = ?", {mesa_id})
            .to_int();
    }
    // An open order with lines (product id, quantity, price).
    std::int64_t order_with(
        std::int64_t mesa_id,
        const std::vector<std::tuple<std::int64_t, std::string, std::string>>& lines = {}) {
        const CrearOrdenResult r = db().crear_orden_mesa(mesa_id, user_id());
        EXPECT_TRUE(r.ok) << r.message;
        std::vector<RowRecord> items;
        for (const auto& [id, cantidad, precio] : lines) {
            // Quantity and price travel as decimal text, so a value such as "0.75" is stored as
            // written and not by way of a double.
            items.emplace_back(std::vector<std::pair<std::string, Value>>{
                {"id", Value(static_cast<long long>(id))},
                {"cantidad", Value::decimal(cantidad)},
                {"precio", Value::decimal(precio)}});
        }
        // Without lines the order is created and left empty, which is what the tests of empty
        // orders rely on.
        if (!items.empty()) {
            EXPECT_TRUE(db().save_orden_detalle(r.orden_id, items).ok);
        }
        return r.orden_id;
    }
    // (product id, quantity, price) as stored, in line order.
    std::vector<std::tuple<std::int64_t, std::string, std::string>> stored_lines(
        std::int64_t orden_id) {
        // Sorted by the line's own id, so that the result can be compared as a list. Numbers come
        // back as stored text, for example "3.000" and "3.50".
        std::vector<std::tuple<std::int64_t, std::string, std::string>> out;
        for (const Row& r : server().query("SELECT producto_id, cantidad, precio_venta FROM "
                                           "restaurante_orden_detalle WHERE orden_id = ? "
                                           "ORDER BY detalle_id",
                                           {orden_id}))
            out.emplace_back(r[0].to_int(), r[1].to_string(), r[2].to_string());
        return out;
    }

    // Searches all descendants of the screen, including windows opened as its children, and gives
    // null when the name is not found.
    template <class T = QWidget>
    T* find(const QString& name) const {
        return screen_->findChild<T*>(name);
    }
    QPushButton* button(const QString& name) const {
        auto* b = find<QPushButton>(name);
        EXPECT_NE(b, nullptr) << "no button " << name.toStdString();
        return b;
    }
    // An unknown title leaves the current tab as it is. The wait lets pending events run before
    // the tab is used.
    void show_tab(const QString& title) {
        QTabWidget* tabs = screen_->tabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == title) tabs->setCurrentIndex(i);
        QTest::qWait(0);
    }
    QWidget* card(std::int64_t mesa_id) const {
        return find<QWidget>(QStringLiteral("card_mesa_%1").arg(mesa_id));
    }
    void click_card(std::int64_t mesa_id) {
        click(screen_.get(), QStringLiteral("btn_mesa_%1").arg(mesa_id));
    }

    // Gives the visible order window or null. Pending events are handled first, and a window that
    // is closed but not yet deleted counts as none.
    OrderDialog* order_window() {
        QTest::qWait(0);
        auto* w = find<OrderDialog>(QStringLiteral("order_window"));
        if (w && w->isVisible()) {
            // Called many times on the same window in one test, so the pointer is remembered and
            // the model gets a single checker.
            if (std::find(checked_window_.begin(), checked_window_.end(), w) ==
                checked_window_.end()) {
                checked_window_.push_back(w);
                check(w->model());
            }
            return w;
        }
        return nullptr;
    }
    // The window's selector, its catalogue read.
    ProductSelectorDialog* open_selector(OrderDialog* w) {
        // Fails the test and returns null instead of clicking on a missing window.
        if (!w) {
            ADD_FAILURE() << "no order window";
            return nullptr;
        }
        click(w, "btn_anadir_productos");
        auto* s = w->findChild<ProductSelectorDialog*>("product_selector");
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        check(s->model());
        // The catalogue may still be loading when the selector appears. The rows are complete, or
        // the read has failed, once loading() is false.
        EXPECT_TRUE(QTest::qWaitFor([s] { return !s->loading(); }, 10000));
        return s;
    }
    // The names listed by the selector, in order.
    static std::vector<std::string> listed(ProductSelectorDialog* s) {
        std::vector<std::string> out;
        for (int i = 0; i < s->model()->rowCount(); ++i)
            out.push_back(s->model()->product(i).nombre);
        return out;
    }
    // Clicks "+ AÑADIR" on the listed product of that name.
    static void click_add(ProductSelectorDialog* s, const std::string& nombre) {
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < s->model()->rowCount(); ++i) {
            if (s->model()->product(i).nombre != nombre) continue;
            const QModelIndex index = s->model()->index(i);
            // A row outside the visible part could not be clicked, so it is scrolled into view
            // before its rectangle is asked for.
            s->list()->scrollTo(index);
            // The button is not a widget but an area inside the row, which the delegate works out
            // from the row's rectangle. The click therefore goes to the list's viewport, in its
            // coordinates.
            const QRect rect = SelectorRowDelegate::button_rect(s->list()->visualRect(index));
            QTest::mouseClick(s->list()->viewport(), Qt::LeftButton, {}, rect.center());
            return;
        }
        ADD_FAILURE() << nombre << " is not listed";
    }

    std::filesystem::path documents(const char* folder) const {
        return home_ / "Desktop" / "Sistema_POS_Data" / folder;
    }

    std::unique_ptr<RestaurantModule> screen_;
    // Order id and table id of each hand-over, in the order they were made.
    std::vector<std::pair<std::int64_t, std::int64_t>> handed_;
    std::vector<std::unique_ptr<CheckedModel>> checked_;
    // Used only to compare addresses. The windows belong to the screen, not to this list.
    std::vector<OrderDialog*> checked_window_;
};

}  // namespace pos::test
