/*
 * Lists the payment methods and lets the user add, edit or delete them. load_metodos is the one
 * path from the database to the table: the constructor, the dialog's two signals and
 * eliminar_seleccionados lead to it. The delete button follows the selection, both through
 * selectionChanged and by a direct call after each load. The table and its model are created once
 * in build_ui, and the other methods use them without checking.
 */
#include "modules/config/payment_methods_tab.h"

#include <algorithm>
#include <exception>
#include <vector>

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <spdlog/logger.h>

#include "components/list_table.h"
#include "core/database_manager.h"
#include "modules/config/config_widgets.h"
#include "modules/config/payment_method_dialog.h"
#include "modules/config/payment_method_model.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"

namespace pos {
namespace {

constexpr int ROW_HEIGHT = 40;

}  // namespace

PaymentMethodsTab::PaymentMethodsTab(QWidget* parent, DatabaseManager& db, IconRenderer& icons)
    : QWidget(parent), db_(db), icons_(icons) {
    setObjectName("tab_metodos_pago");
    // Has to come before load_metodos, which fills model_ and updates btn_eliminar_.
    build_ui();
    load_metodos();
}

void PaymentMethodsTab::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(15);

    auto* header = new QHBoxLayout();
    header->addWidget(make_label(this, QStringLiteral("Canales de Pago Habilitados"),
                                 StyleRole::secondary_label, 16, true, "lbl_canales_pago"));
    header->addStretch(1);
    btn_eliminar_ = make_icon_button(this, icons_,
                                     {.text = QStringLiteral(" ELIMINAR SELECCIONADOS"),
                                      .role = StyleRole::danger_button,
                                      .object_name = "btn_eliminar_seleccionados",
                                      .font_size = 12,
                                      .height = 40},
                                     QStringLiteral("trash-2"));
    connect(btn_eliminar_, &QPushButton::clicked, this, &PaymentMethodsTab::eliminar_seleccionados);
    header->addWidget(btn_eliminar_);
    QPushButton* nuevo = make_icon_button(this, icons_,
                                          {.text = QStringLiteral(" NUEVO MÉTODO"),
                                           .role = StyleRole::success_button,
                                           .object_name = "btn_nuevo_metodo",
                                           .font_size = 12,
                                           .height = 40},
                                          QStringLiteral("plus"));
    // The lambda drops the bool that clicked carries; connected directly, it would arrive as the
    // edit argument.
    connect(nuevo, &QPushButton::clicked, this, [this] { abrir_metodo(false); });
    header->addWidget(nuevo);
    layout->addLayout(header);
    // The table must exist before update_delete_button, which asks it for its selection.
    layout->addWidget(build_table(), 1);
    update_delete_button();
}

QWidget* PaymentMethodsTab::build_table() {
    QFrame* card = make_card(this, StyleRole::card, "card_metodos");
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(2, 2, 2, 2);
    model_ = new PaymentMethodModel(this);
    table_ = new QTableView(card);
    table_->setObjectName("tabla_metodos");
    table_->setAccessibleName(QStringLiteral("Métodos de pago"));
    setup_list_table(table_, model_, true, ROW_HEIGHT);
    // The name takes the room beyond the fixed widths.
    table_->horizontalHeader()->setSectionResizeMode(PaymentMethodModel::METODO,
                                                     QHeaderView::Stretch);
    fit_columns();
    // A view gets a new selection model when a model is set, so this connection has to follow
    // setup_list_table.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PaymentMethodsTab::update_delete_button);
    // The signal's index is not used: abrir_metodo takes the row from the selection.
    connect(table_, &QTableView::doubleClicked, this, [this] { abrir_metodo(true); });
    cl->addWidget(table_);
    return card;
}

void PaymentMethodsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fit_columns();
}

void PaymentMethodsTab::fit_columns() {
    QHeaderView* header = table_->horizontalHeader();
    // The larger width wins: MONEDA has a base of 90, so a heading that needs 104 gets 104 and one
    // that needs 70 still gets 90. METODO is stretched, so the header decides its final width.
    for (int c = 0; c < PaymentMethodModel::COLUMN_COUNT; ++c)
        table_->setColumnWidth(
            c, std::max(PaymentMethodModel::column_width(c), header->sectionSizeHint(c)));
}

void PaymentMethodsTab::load_metodos() {
    try {
        // With false the inactive methods come too, so they can be opened and made active again.
        model_->set_rows(db_.get_metodos_pago(false));
    } catch (const std::exception& e) {
        // Emptying the table keeps rows from an earlier load from being edited or deleted after a
        // failed read.
        model_->set_rows({});
        db_.logger()->error("Error cargando métodos de pago: {}", e.what());
        Dialogs::instance().error(this, QStringLiteral("Error"), qs(e.what()));
    }
    // In Qt a model reset clears the selection without emitting selectionChanged, so the button is
    // updated here directly.
    update_delete_button();
}

void PaymentMethodsTab::update_delete_button() {
    btn_eliminar_->setEnabled(table_->selectionModel()->hasSelection());
}

PaymentMethodDialog* PaymentMethodsTab::abrir_metodo(bool edit) {
    std::optional<MetodoPagoRow> metodo;
    if (edit) {
        const std::vector<int> rows = selected_rows(table_);
        if (rows.empty()) return nullptr;
        // The dialog works on its own copy of the row, which a later reload of the model doesn't
        // touch. With several rows selected, just the first is edited.
        metodo = model_->row_at(rows.front());
    }
    auto* dialog = new PaymentMethodDialog(this, db_, icons_, std::move(metodo));
    connect(dialog, &PaymentMethodDialog::saved, this, &PaymentMethodsTab::load_metodos);
    connect(dialog, &PaymentMethodDialog::deleted, this, &PaymentMethodsTab::load_metodos);
    // open() returns at once, so the reload hangs on the signals above instead of following this
    // call.
    dialog->open();
    return dialog;
}

void PaymentMethodsTab::eliminar_seleccionados() {
    std::vector<MetodoPagoRow> metodos;
    // Whole rows are copied, not row numbers: the id and name stay right even if the list is
    // reloaded while the question is open.
    for (int row : selected_rows(table_)) metodos.push_back(model_->row_at(row));
    if (metodos.empty()) return;
    if (!Dialogs::instance().ask_yes_no(
            this, QStringLiteral("Confirmar"),
            QStringLiteral("¿Eliminar %1 método(s) de pago seleccionado(s)?")
                .arg(metodos.size()))) {
        return;
    }
    QStringList errores;
    // A refusal doesn't stop the loop. If the second of three is refused, the other two are still
    // attempted and the error box names the second with its reason.
    for (const MetodoPagoRow& m : metodos) {
        const Result r = db_.delete_metodo_pago(m.metodo_pago_id);
        if (!r.ok) errores << qs(m.metodo_pago_nombre + ": " + r.message);
    }
    if (errores.isEmpty())
        Dialogs::instance().info(this, QStringLiteral("Éxito"),
                                 QStringLiteral("Métodos eliminados correctamente"));
    else
        Dialogs::instance().error(this, QStringLiteral("Errores al eliminar"),
                                  errores.join(QLatin1Char('\n')));
    // Needed after errors too, since part of the selection may be gone.
    load_metodos();
}

}  // namespace pos
