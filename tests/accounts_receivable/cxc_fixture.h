/*
 * Seeds rows straight into the database, opens the real screen on them and drives it with
 * simulated mouse clicks and typing. A test calls client() and receivable() first, then
 * open_screen(), then the click helpers, which rely on module_ being set. Rows added after opening
 * need a reload by the module to show. Results are read back from the models or from the database.
 */
#pragma once

// The accounts-receivable screen on a fresh database (the clock stands at
// 3 March 2025): helpers to add credit sales with their receivables, drive
// the debtor list and the payment window, and read what they show.

#include <memory>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "modules/accounts_receivable/accounts_receivable_module.h"
#include "modules/accounts_receivable/debtor_list_model.h"
#include "modules/accounts_receivable/payment_dialog.h"
#include "modules/accounts_receivable/receivable_table_model.h"
#include "qt_support/model_checks.h"
#include "qt_support/screen_driver.h"
#include "qt_support/screen_fixture.h"
#include "support/seed_rows.h"
#include "ui/theme.h"

namespace pos::test {

class CxcTest : public ScreenTest {
  protected:
    CxcTest() : ScreenTest({.shop_look = true}) {}
    void TearDown() override {
        // Widgets hold the manager: they go first.
        checked_.reset();
        // Both checkers were built on models obtained from module_, so they are released before
        // it.
        checked_debtors_.reset();
        module_.reset();
        ScreenTest::TearDown();
    }

    // Returns the new row's id, which receivable() takes as `cliente_id`.
    std::int64_t client(const std::string& nombre, const std::string& documento) {
        return seed_row(server(), "cliente",
                        {{"cliente_nombre", nombre}, {"cliente_numero_documento", documento}});
    }
    // A credit sale of `monto` on 2025-02-01 owing `saldo`, due `vence`.
    std::int64_t receivable(std::int64_t cliente_id, const char* monto, const char* saldo,
                            const std::string& vence) {
        // The counter keeps codes unique within a test: the first is V-20250201000001, the second
        // ends in 2. From the tenth sale on, the code grows by one digit.
        const std::string code = "V-2025020100000" + std::to_string(++sales_);
        // The sale goes in first because the receivable refers to it by code. venta_pagado stays 0
        // even when `saldo` is below `monto`, so a part-paid account shows only in cuenta_saldo.
        seed_row(server(), "venta",
                 {{"venta_codigo", code},
                  {"venta_fecha", "2025-02-01"},
                  {"venta_hora", "10:00:00"},
                  {"venta_total", Value::decimal(monto)},
                  {"venta_pagado", 0},
                  {"venta_tipo", "Crédito"},
                  {"usuario_id", 1},
                  {"cliente_id", cliente_id},
                  {"caja_id", 1}});
        return seed_row(server(), "cuenta_por_cobrar",
                        {{"venta_codigo", code},
                         {"cliente_id", cliente_id},
                         {"cuenta_monto_total", Value::decimal(monto)},
                         {"cuenta_saldo", Value::decimal(saldo)},
                         {"cuenta_fecha_vencimiento", vence}});
    }
    // Reads one column of an account as text. A placeholder can stand for a value but not for a
    // column name, so `column` is joined into the statement and must be a plain column name; the
    // id is bound.
    std::string cuenta(std::int64_t id, const char* column) {
        return server()
            .scalar(std::string("SELECT ") + column + " FROM cuenta_por_cobrar WHERE cuenta_id = ?",
                    {static_cast<long long>(id)})
            .to_string();
    }
    // Counts the payments of all accounts together, not those of one client.
    std::int64_t payments() {
        return server().scalar("SELECT COUNT(*) FROM cuenta_por_cobrar_pago").to_int();
    }

    AccountsReceivableModule& open_screen() {
        module_ = std::make_unique<AccountsReceivableModule>(nullptr, db(), auth());
        checked_debtors_ = std::make_unique<CheckedModel>(module_->debtor_model());
        checked_ = std::make_unique<CheckedModel>(module_->receivable_model());
        module_->resize(1366, 768);
        module_->show();
        // Lets pending events run, so the layout is settled before a test asks for row positions
        // to click.
        QTest::qWait(0);
        return *module_;
    }

    // The names on the debtor cards, top to bottom.
    QStringList debtor_names() {
        // Read from the model, so rows scrolled out of view count too.
        QStringList out;
        const auto* m = module_->debtor_model();
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data().toString();
        return out;
    }
    void click_debtor(const QString& nombre) {
        auto* list = find<QTableView>(module_.get(), "lista_deudores");
        const auto* m = module_->debtor_model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex index = m->index(r, 0);
            if (index.data().toString() != nombre) continue;
            // The click needs a point inside the viewport, and a row outside it has none until it
            // is scrolled in. When names repeat, the first card is taken.
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(index).center());
            return;
        }
        // Marks the test as failed without ending it, so the checks that follow still run.
        ADD_FAILURE() << "no card for " << nombre.toStdString();
    }
    // Doesn't scroll, unlike click_debtor(): the row must already be visible.
    void click_receivable_row(int row) {
        auto* table = find<QTableView>(module_.get(), "tabla_cuentas");
        const QModelIndex index = module_->receivable_model()->index(row, 1);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
    }
    // "Registrar Abono" pressed; the payment window it opened, or nullptr.
    PaymentDialog* press_registrar_abono() {
        click(module_.get(), "btn_registrar_abono");
        // Looks through the module's descendants, so the result is null when the press opened no
        // window. The module's object tree owns the dialog; don't delete it in a test.
        return module_->findChild<PaymentDialog*>();
    }
    // Types `amount` into the payment window's focused entry and presses PROCESAR.
    void pay(PaymentDialog* dialog, const QString& amount) {
        retype(dialog, "entry_monto_abono", amount);
        click(dialog, "btn_procesar");
    }

    std::unique_ptr<AccountsReceivableModule> module_;
    std::unique_ptr<CheckedModel> checked_debtors_;
    std::unique_ptr<CheckedModel> checked_;
    // Starts at 0 in each test, since GoogleTest builds a new fixture object for every one.
    int sales_ = 0;
};

}  // namespace pos::test
