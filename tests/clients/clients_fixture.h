#pragma once

// The client screens on a fresh database: helpers to add clients, drive the
// list with the mouse and the keyboard, and read what it shows.

#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include "components/client_form_dialog.h"
#include "components/client_manager.h"
#include "components/credit_sale_dialog.h"
#include "modules/clients/clients_module.h"
#include "qt_support/model_checks.h"
#include "qt_support/screen_driver.h"
#include "qt_support/screen_fixture.h"
#include "ui/theme.h"

namespace pos::test {

class ClientsTest : public ScreenTest {
  protected:
    ClientsTest() : ScreenTest({.shop_look = true}) {}
    void TearDown() override {
        // Widgets hold the manager: they go first.
        if (picker_) delete picker_.data();
        checked_model_.reset();
        module_.reset();
        ScreenTest::TearDown();
    }

    // Adds a client through the store; its id.
    std::int64_t add_client(const std::string& nombre, const std::string& documento,
                            const std::string& telefono = "0412-5550000", double limite = 0) {
        const Result r = db().add_client(nombre, documento, telefono, Value(limite));
        EXPECT_TRUE(r.ok) << r.message;
        return server().scalar("SELECT MAX(cliente_id) FROM cliente").to_int();
    }

    // Ana (limit 50), Bruno (a "J-" document with a second dash, limit
    // 1234.50) and Carla (limit 0), after the seeded "Publico".
    struct SampleClients {
        std::int64_t ana = 0, bruno = 0, carla = 0;
    };
    SampleClients add_sample_clients() {
        return {add_client("Ana Pérez", "V-12345678", "0412-1112233", 50),
                add_client("Bruno Díaz", "J-40123456-7", "0414-9998877", 1234.5),
                add_client("Carla Ruiz", "E-8765432", "0424-5556677")};
    }

    // The clients screen at the size of the main window's content area.
    ClientManager* open_management() {
        module_ = std::make_unique<ClientsModule>(nullptr, db());
        module_->resize(1100, 700);
        module_->show();
        QTest::qWait(0);
        checked_model_ =
            std::make_unique<CheckedModel>(module_->manager()->findChild<QTableView*>()->model());
        return module_->manager();
    }

    CreditSaleDialog* open_picker() {
        picker_ = new CreditSaleDialog(nullptr, db());
        QObject::connect(picker_, &CreditSaleDialog::chosen,
                         [this](const QStringList& row) { handed_.push_back(row); });
        picker_->open();
        QTest::qWait(0);
        return picker_;
    }

    // A form or picker: shown at once with this title and size, centred on
    // its screen, application-modal, deleted when closed.
    static void expect_centred_modal(QWidget* w, const QString& title, QSize size) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), title);
        EXPECT_EQ(w->size(), size);
        const QRect screen = w->screen()->geometry();
        EXPECT_EQ(w->pos(), QPoint(screen.x() + screen.width() / 2 - size.width() / 2,
                                   screen.y() + screen.height() / 2 - size.height() / 2));
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    }

    static QTableView* table(QWidget* w) { return w->findChild<QTableView*>("tabla_clientes"); }

    // Column 1 (name) of every row shown.
    static std::vector<std::string> names(QWidget* w) {
        std::vector<std::string> out;
        const QAbstractItemModel* m = table(w)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out.push_back(m->index(r, 1).data().toString().toStdString());
        return out;
    }

    // The row whose name column is `name`; -1 when not shown.
    static int row_of(QWidget* w, const QString& name) {
        const QAbstractItemModel* m = table(w)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 1).data().toString() == name) return r;
        return -1;
    }

    static QPoint cell_centre(QWidget* w, int row) {
        QTableView* t = table(w);
        return t->visualRect(t->model()->index(row, 1)).center();
    }
    static void click_row(QWidget* w, int row) {
        QTest::mouseClick(table(w)->viewport(), Qt::LeftButton, {}, cell_centre(w, row));
    }
    // The sequence a real double click sends: press, release, double click,
    // release (QTest's widget double click alone skips the first press).
    static void double_click_row(QWidget* w, int row) {
        QWidget* viewport = table(w)->viewport();
        const QPoint at = cell_centre(w, row);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        QTest::qWait(0);
    }

    // Replaces the search text key by key, as a person types it.
    static void type_search(QWidget* w, const QString& text) {
        retype(w, "entry_buscar_cliente", text);
    }

    static QPushButton* button(QWidget* w, const char* name) {
        return w->findChild<QPushButton*>(name);
    }

    // The form's controls.
    static QLineEdit* entry(QWidget* form, const char* name) {
        return form->findChild<QLineEdit*>(name);
    }
    static QComboBox* combo(QWidget* form, const char* name) {
        return form->findChild<QComboBox*>(name);
    }
    static void fill(QWidget* form, const char* name, const QString& text) {
        entry(form, name)->setText(text);
    }

    std::size_t client_count() {
        return static_cast<std::size_t>(server().scalar("SELECT COUNT(*) FROM cliente").to_int());
    }
    RowRecord stored(std::int64_t id) {
        const auto rows = server().records("SELECT * FROM cliente WHERE cliente_id = ?",
                                           {Value(static_cast<long long>(id))});
        return rows.empty() ? RowRecord{} : rows.front();
    }
    std::string stored_text(std::int64_t id, const char* column) {
        const RowRecord r = stored(id);
        return r.contains(column) ? r.at(column).to_string() : std::string("<no row>");
    }

    std::unique_ptr<ClientsModule> module_;
    std::unique_ptr<CheckedModel> checked_model_;
    QPointer<CreditSaleDialog> picker_;
    std::vector<QStringList> handed_;
};

}  // namespace pos::test
