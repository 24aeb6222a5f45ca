#pragma once

// The sales terminal as a top-level window on a fresh database, with helpers
// to find its controls, wait for the product grid and read what was parked.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <nlohmann/json.hpp>

#include "modules/pos/pos_module.h"
#include "modules/pos/product_grid.h"
#include "modules/pos/weighing_dialog.h"
#include "qt_support/screen_fixture.h"
#include "ui/ui_components.h"

namespace pos::test {

class TerminalTest : public ScreenTest {
  protected:
    void TearDown() override {
        terminal_.reset();
        ScreenTest::TearDown();
    }

    // Builds and shows the terminal for `who` (the administrator by default).
    POSModule& open_terminal(LiveRatesProvider live = {}, AuthSystem* who = nullptr) {
        terminal_ =
            std::make_unique<POSModule>(nullptr, db(), who ? *who : auth(), std::move(live));
        terminal_->resize(1280, 800);
        terminal_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(terminal_.get()));
        settle_grid();
        return *terminal_;
    }

    POSModule& term() { return *terminal_; }

    template <class T = QWidget>
    T* child(const QString& name) const {
        return terminal_->findChild<T*>(name);
    }
    QString text(const QString& name) const {
        if (auto* l = child<QLabel>(name)) return l->text();
        if (auto* b = child<QPushButton>(name)) return b->text();
        if (auto* e = child<QLineEdit>(name)) return e->text();
        if (auto* c = child<QComboBox>(name)) return c->currentText();
        ADD_FAILURE() << "no control " << name.toStdString();
        return {};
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

    // The terminal's window active, with its keys bound (100 ms after building).
    void activate() {
        QApplication::setActiveWindow(terminal_.get());
        terminal_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(terminal_.get()));
        QTest::qWait(150);
    }

    // The open weighing window.
    WeighingDialog* pesaje() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<WeighingDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }

    // Parked copies of a user: tab id -> record.
    std::vector<std::pair<std::int64_t, nlohmann::json>> parked(std::int64_t usuario) {
        std::vector<std::pair<std::int64_t, nlohmann::json>> out;
        for (const Row& r : server().query(
                 "SELECT tab_id, carrito_data FROM carrito_temporal WHERE usuario_id = ? "
                 "ORDER BY tab_id",
                 {Value(static_cast<long long>(usuario))}))
            out.emplace_back(r.at(0).to_int(), nlohmann::json::parse(r.at(1).to_string()));
        return out;
    }

    std::vector<std::int64_t> tab_ids() const {
        std::vector<std::int64_t> ids;
        for (const auto& t : terminal_->ventas_activas())
            ids.push_back(t.at("id").get<std::int64_t>());
        return ids;
    }

    std::unique_ptr<POSModule> terminal_;
};

}  // namespace pos::test
