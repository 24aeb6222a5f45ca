#pragma once

// The users screen on a fresh database: accounts added through the store,
// the list driven with the mouse and the keyboard, the form found on screen.

#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "modules/users/user_form_dialog.h"
#include "modules/users/user_table_model.h"
#include "modules/users/users_module.h"
#include "qt_support/model_checks.h"
#include "qt_support/screen_driver.h"
#include "qt_support/screen_fixture.h"
#include "ui/theme.h"

namespace pos::test {

class UsersTest : public ScreenTest {
  protected:
    UsersTest() : ScreenTest({.shop_look = true}) {}
    void TearDown() override {
        // Widgets hold the manager: they go first.
        if (UserFormDialog* f = form()) delete f;
        checked_model_.reset();
        module_.reset();
        ScreenTest::TearDown();
    }

    // An account through the store; its id.
    std::int64_t add_user(const std::string& login, const std::string& nombre,
                          const std::string& email, const std::string& rol = "Vendedor",
                          const std::string& password = "clave-1234") {
        const Result r = db().add_user(login, password, nombre, "Apellido " + nombre, email, rol);
        EXPECT_TRUE(r.ok) << r.message;
        return server().scalar("SELECT MAX(usuario_id) FROM usuario").to_int();
    }

    // The screen at the size of the main window's content area.
    UsersModule* open() {
        module_ = std::make_unique<UsersModule>(nullptr, db());
        module_->resize(1100, 700);
        module_->show();
        QTest::qWait(0);
        checked_model_ = std::make_unique<CheckedModel>(module_->model());
        return module_.get();
    }

    QTableView* table() const { return module_->findChild<QTableView*>("tabla_usuarios"); }
    QPushButton* delete_button() const {
        return module_->findChild<QPushButton*>("btn_eliminar_seleccionados");
    }

    // Column "Usuario" of every row shown.
    std::vector<std::string> logins() const {
        std::vector<std::string> out;
        const QAbstractItemModel* m = table()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out.push_back(m->index(r, UserTableModel::USUARIO).data().toString().toStdString());
        return out;
    }
    int row_of(const QString& login) const {
        const QAbstractItemModel* m = table()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, UserTableModel::USUARIO).data().toString() == login) return r;
        return -1;
    }

    QPoint cell_centre(int row) const {
        return table()->visualRect(table()->model()->index(row, UserTableModel::NOMBRE)).center();
    }
    // A click; with Ctrl held it adds the row to the selection.
    void click_row(const QString& login, Qt::KeyboardModifiers modifiers = {}) {
        const int row = row_of(login);
        ASSERT_GE(row, 0) << login.toStdString();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, modifiers, cell_centre(row));
    }
    void select(const std::vector<QString>& accounts) {
        for (std::size_t i = 0; i < accounts.size(); ++i)
            click_row(accounts[i], i == 0 ? Qt::KeyboardModifiers{} : Qt::ControlModifier);
    }
    // What a real double click sends: press, release, double click, release.
    void double_click_row(const QString& login) {
        const QPoint at = cell_centre(row_of(login));
        QWidget* viewport = table()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        QTest::qWait(0);
    }

    // Replaces the search text key by key.
    void type_search(const QString& text) { retype(module_.get(), "entry_buscar_usuario", text); }

    // The open form, if any (it is a window of its own, owned by the screen).
    UserFormDialog* form() const {
        if (!module_) return nullptr;
        for (UserFormDialog* f : module_->findChildren<UserFormDialog*>())
            if (f->isVisible()) return f;
        return nullptr;
    }
    bool exists(std::int64_t id) {
        return server()
                   .scalar("SELECT COUNT(*) FROM usuario WHERE usuario_id = ?",
                           {Value(static_cast<long long>(id))})
                   .to_int() == 1;
    }
    std::string stored(std::int64_t id, const char* column) {
        const Value v =
            server().scalar(std::string("SELECT ") + column + " FROM usuario WHERE usuario_id = ?",
                            {Value(static_cast<long long>(id))});
        return v.is_null() ? std::string("<null>") : v.to_string();
    }

    std::unique_ptr<UsersModule> module_;
    std::unique_ptr<CheckedModel> checked_model_;
};

}  // namespace pos::test
