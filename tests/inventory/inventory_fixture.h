#pragma once

// The inventory screen on a fresh database: products and categories put in
// through the store, the screen shown at a laptop's size, its background
// load awaited, and its controls driven with the mouse and the keyboard.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "modules/inventory/inventory_category_dialog.h"
#include "modules/inventory/inventory_module.h"
#include "modules/inventory/product_dialog.h"
#include "modules/inventory/product_table_model.h"
#include "qt_support/model_checks.h"
#include "qt_support/screen_driver.h"
#include "qt_support/screen_fixture.h"
#include "qt_support/table_driver.h"
#include "ui/theme.h"

namespace pos::test {

class InventoryTest : public ScreenTest {
  protected:
    InventoryTest() : ScreenTest({.shop_look = true}) {}
    void TearDown() override {
        checked_model_.reset();
        screen_.reset();  // it holds the manager: it goes first
        ScreenTest::TearDown();
    }

    // A category; its id.
    std::int64_t category(const std::string& nombre, const std::string& ubicacion = "") {
        // A refused insert marks the test as failed but does not stop it; the id returned would
        // then be that of an older row, or of none.
        const Result r = db().add_category(nombre, ubicacion);
        EXPECT_TRUE(r.ok) << r.message;
        // The highest id is the row just added, as long as nothing else inserts in between.
        return server().scalar("SELECT MAX(categoria_id) FROM categoria").to_int();
    }
    // A product with exact prices and stock as text; its id.
    std::int64_t product(const std::string& codigo, const std::string& nombre, const char* compra,
                         const char* venta, const char* stock, std::int64_t categoria_id = 0,
                         const std::string& unidad = "Unidad") {
        const Result r = db().add_product(codigo, nombre, Value(compra), Value(venta), Value(stock),
                                          unidad, categoria_id);
        EXPECT_TRUE(r.ok) << r.message;
        return server().scalar("SELECT MAX(producto_id) FROM producto").to_int();
    }

    // The screen stays owned by screen_, so callers must not delete the returned pointer, which
    // ends in TearDown at the latest.
    InventoryModule* open() {
        screen_ = std::make_unique<InventoryModule>(nullptr, db());
        screen_->resize(1366, 720);
        screen_->show();
        // Attached before the wait, so the checker is already watching when the loaded rows reach
        // the model.
        checked_model_ = std::make_unique<CheckedModel>(screen_->model());
        wait_loaded();
        return screen_.get();
    }
    // Until the latest background load is on the screen.
    void wait_loaded() {
        // At least 10 seconds at most iterations (2000 × 5 ms). qWait runs the event loop, without
        // which the finished load could not be delivered.
        for (int i = 0; i < 2000 && screen_->loading(); ++i) QTest::qWait(5);
        // A fatal assertion leaves just this function; open() still returns the screen, with the
        // failure recorded.
        ASSERT_FALSE(screen_->loading()) << "the product list never arrived";
        QTest::qWait(0);
    }

    template <class T = QWidget>
    T* find(const char* name) const {
        return screen_->findChild<T*>(QLatin1String(name));
    }
    QTableView* table() const { return screen_->table(); }
    std::vector<std::string> names() const {
        return column_texts(table(), ProductTableModel::NOMBRE);
    }
    int row_of(const std::string& nombre) const {
        return row_showing(table(), ProductTableModel::NOMBRE, QString::fromStdString(nombre));
    }

    // Replaces the search text key by key, as a person types it.
    void type_search(const QString& text) { retype(screen_.get(), "entry_buscar", text); }

    // The product window's fields, in the order a person fills them.
    struct ProductFields {
        // Plain text throughout, so a test can also enter something that is not a number.
        QString codigo, categoria, nombre, compra, venta, stock, unidad;
    };
    // The window must contain every one of these controls, as the pointers are used unchecked. In
    // a combo box that is not editable, setCurrentText selects an existing entry and otherwise
    // leaves the selection alone.
    static void fill(QWidget* window, const ProductFields& f) {
        window->findChild<QLineEdit*>("entry_codigo")->setText(f.codigo);
        window->findChild<QComboBox*>("combo_categoria")->setCurrentText(f.categoria);
        window->findChild<QLineEdit*>("entry_nombre")->setText(f.nombre);
        window->findChild<QLineEdit*>("entry_precio_compra")->setText(f.compra);
        window->findChild<QLineEdit*>("entry_precio_venta")->setText(f.venta);
        window->findChild<QLineEdit*>("entry_stock")->setText(f.stock);
        window->findChild<QComboBox*>("combo_unidad")->setCurrentText(f.unidad);
    }
    // Looks for a line edit first, then a combo box. A missing control returns a marker with its
    // name, so the failed comparison says what was sought.
    static QString field(QWidget* window, const char* name) {
        if (auto* e = window->findChild<QLineEdit*>(QLatin1String(name))) return e->text();
        if (auto* c = window->findChild<QComboBox*>(QLatin1String(name))) return c->currentText();
        return QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    static QStringList items(QWidget* window, const char* name) {
        QStringList out;
        auto* c = window->findChild<QComboBox*>(QLatin1String(name));
        // A missing combo box gives an empty list, like one without entries.
        for (int i = 0; c && i < c->count(); ++i) out << c->itemText(i);
        return out;
    }

    std::int64_t product_count() {
        return server().scalar("SELECT COUNT(*) FROM producto").to_int();
    }
    // The column name is pasted into the SQL because a placeholder cannot stand for an identifier;
    // pass a fixed column name. "<no row>" tells a missing product from one whose column is empty.
    std::string stored(std::int64_t id, const char* column) {
        const auto rows =
            server().query(std::string("SELECT ") + column + " FROM producto WHERE producto_id = ?",
                           {Value(static_cast<long long>(id))});
        return rows.empty() ? "<no row>" : rows[0][0].to_string();
    }

    // Declared before the checker, so that even plain destruction removes the checker first.
    std::unique_ptr<InventoryModule> screen_;
    std::unique_ptr<CheckedModel> checked_model_;
};

}  // namespace pos::test
