/*
 * Records a product that a client leaves on deposit, with the client's recent purchases alongside
 * to help fill the form. The constructor creates three models, builds the two cards on top of them
 * and then loads the clients and products. Choosing a client loads that client's purchases, and a
 * double click on one copies its product, quantity and ticket into the form. Nothing is stored
 * until confirmar, which turns the selected rows into ids through the same models that feed the
 * combos.
 */
#include "modules/liquor_store/deposit_dialog.h"

#include <exception>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <spdlog/spdlog.h>

#include "core/database_manager.h"
#include "modules/liquor_store/recent_purchase_model.h"
#include "ui/choice_list_model.h"
#include "ui/dialogs.h"
#include "ui/field_names.h"
#include "ui/form_widgets.h"
#include "ui/number_entry.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

constexpr int FIELD_WIDTH = 350;
constexpr int WIDTH = 1150;
constexpr int HEIGHT = 650;
constexpr int PURCHASE_ROWS = 15;
constexpr int PURCHASE_ROW_HEIGHT = 26;

QComboBox* make_combo(QWidget* parent, const char* name, const QString& prompt,
                      ChoiceListModel* model) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setAccessibleName(prompt);
    Theme::apply_combo_style(combo);
    combo->setFixedWidth(FIELD_WIDTH);
    combo->setModel(model);
    combo->setPlaceholderText(prompt);
    // With no row selected, the combo shows the prompt as its placeholder.
    combo->setCurrentIndex(-1);
    // Many clients or products: one list, rows of one height, and a width
    // that is not measured over every entry.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto* view = qobject_cast<QListView*>(combo->view())) view->setUniformItemSizes(true);
    return combo;
}

// Names begin with what tells them apart, tickets end with it.
class TicketElidingDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    // The base call comes first so that nothing it sets can undo the change. Eliding in the middle
    // keeps both ends of a ticket code readable; the other columns keep the mode the view gave
    // them.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == RecentPurchaseModel::TICKET) option->textElideMode = Qt::ElideMiddle;
    }
};

QWidget* make_card(QWidget* parent, const char* name) {
    auto* card = new QWidget(parent);
    card->setObjectName(QLatin1String(name));
    Theme::set_role(card, StyleRole::card);
    return card;
}

}  // namespace

DepositDialog::DepositDialog(QWidget* parent, DatabaseManager& db)
    : ModalDialog(parent, "dialogo_deposito", QStringLiteral("Nuevo Registro de Consumo"), WIDTH,
                  HEIGHT),
      db_(db) {
    // The models must exist before build_form and build_purchases attach widgets to them. The
    // dialog is their parent and deletes them with itself.
    clientes_ = new ChoiceListModel(this);
    productos_ = new ChoiceListModel(this);
    compras_ = new RecentPurchaseModel(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 15, 12, 15);
    layout->setSpacing(12);
    // The form keeps the width of its fields; the purchases take the rest,
    // enough for a whole ticket code and a product's name.
    layout->addWidget(build_form(), 0);
    layout->addWidget(build_purchases(), 1);
    // Comes last because it also resets the selection of both combos, which build_form creates.
    load_choices();
}

QWidget* DepositDialog::build_form() {
    QWidget* card = make_card(this, "card_registrar_deposito");
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(25, 20, 25, 20);
    layout->setSpacing(8);
    layout->addWidget(make_label(card, QStringLiteral("Registrar Depósito"),
                                 StyleRole::primary_label, 18, true, "lbl_registrar_deposito"));
    layout->addSpacing(8);

    const auto caption = [&](const QString& text) {
        layout->addWidget(make_label(card, text, StyleRole::text_label, 12, true));
    };
    caption(QStringLiteral("1. Seleccione Cliente:"));
    combo_cliente_ =
        make_combo(card, "combo_cliente", QStringLiteral("Seleccione un cliente..."), clientes_);
    layout->addWidget(combo_cliente_);
    caption(QStringLiteral("2. Seleccione Licor / Producto:"));
    combo_producto_ =
        make_combo(card, "combo_producto", QStringLiteral("Seleccione producto..."), productos_);
    layout->addWidget(combo_producto_);
    caption(QStringLiteral("3. Cantidad a Guardar:"));
    // Starts at "1", the same value limpiar puts back.
    entry_cantidad_ = make_entry(card, "entry_cantidad", QStringLiteral("3. Cantidad a Guardar:"),
                                 QStringLiteral("1"), FIELD_WIDTH);
    layout->addWidget(entry_cantidad_);
    caption(QStringLiteral("Notas / Observaciones:"));
    entry_notas_ = make_entry(card, "entry_notas", QStringLiteral("Notas / Observaciones:"),
                              QString(), FIELD_WIDTH);
    entry_notas_->setPlaceholderText(QStringLiteral("Ej: Botella en barra, solo hielo..."));
    layout->addWidget(entry_notas_);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    QPushButton* clear = Theme::make_button(card, {.text = QStringLiteral("LIMPIAR"),
                                                   .role = StyleRole::danger_outline_button,
                                                   .object_name = "btn_limpiar",
                                                   .width = 150,
                                                   .height = 45});
    QPushButton* ok = Theme::make_button(card, {.text = QStringLiteral("CONFIRMAR DEPÓSITO"),
                                                .role = StyleRole::success_button,
                                                .object_name = "btn_confirmar_deposito",
                                                .font_size = 12,
                                                .width = 210,
                                                .height = 45,
                                                .compact = true});
    buttons->addWidget(clear);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // The activated signal comes only from a choice made by the user, not from setCurrentIndex.
    // The resets in load_choices and limpiar therefore start no purchase query.
    connect(combo_cliente_, &QComboBox::activated, this, &DepositDialog::load_purchases);
    connect(clear, &QPushButton::clicked, this, &DepositDialog::limpiar);
    connect(ok, &QPushButton::clicked, this, &DepositDialog::confirmar);
    return card;
}

QWidget* DepositDialog::build_purchases() {
    QWidget* card = make_card(this, "card_compras_recientes");
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 20, 12, 20);
    layout->setSpacing(8);
    layout->addWidget(make_label(card, QStringLiteral("Compras Recientes del Cliente"),
                                 StyleRole::secondary_label, 14, true, "lbl_compras_recientes"));

    tabla_compras_ = new QTableView(card);
    tabla_compras_->setObjectName(QStringLiteral("tabla_compras_recientes"));
    tabla_compras_->setAccessibleName(QStringLiteral("Compras Recientes del Cliente"));
    tabla_compras_->setModel(compras_);
    tabla_compras_->verticalHeader()->hide();
    // The style's own minimum row height could be larger than PURCHASE_ROW_HEIGHT; lowering it
    // first lets the compact rows take effect.
    tabla_compras_->verticalHeader()->setMinimumSectionSize(0);
    tabla_compras_->verticalHeader()->setDefaultSectionSize(PURCHASE_ROW_HEIGHT);
    tabla_compras_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla_compras_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabla_compras_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla_compras_->setWordWrap(false);
    // A view does not take ownership of its delegate, so the table is given as its parent to have
    // it deleted along with it.
    tabla_compras_->setItemDelegate(new TicketElidingDelegate(tabla_compras_));
    for (int c = 0; c < RecentPurchaseModel::COLUMN_COUNT; ++c)
        tabla_compras_->setColumnWidth(c, RecentPurchaseModel::column_width(c));
    // The product column takes whatever width the others leave, in place of the fixed width set
    // for it in the loop.
    tabla_compras_->horizontalHeader()->setSectionResizeMode(RecentPurchaseModel::PRODUCTO,
                                                             QHeaderView::Stretch);
    // Room for 15 rows of 26 pixels plus 40 more: 390 + 40 = 430 pixels at least.
    tabla_compras_->setMinimumHeight(PURCHASE_ROWS * PURCHASE_ROW_HEIGHT + 40);
    layout->addWidget(tabla_compras_, 1);

    layout->addWidget(make_label(card,
                                 QStringLiteral("💡 Doble clic para cargar datos automáticamente"),
                                 StyleRole::primary_label, 9, false, "lbl_hint_doble_clic"));

    connect(tabla_compras_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { use_purchase(i.row()); });
    return card;
}

// Both lists are collected first and handed to the models after the try block, so a failure still
// leaves the dialog usable as far as the reads got: if the products fail, the clients already read
// are shown; if the clients fail, both lists stay empty.
void DepositDialog::load_choices() {
    std::vector<Choice> clients;
    std::vector<Choice> products;
    try {
        for (const ClientRow& c : db_.get_clients())
            clients.push_back(
                {c.cliente_id,
                 QStringLiteral("%1 - %2").arg(c.cliente_id).arg(qs(c.cliente_nombre))});
        for (const ProductRow& p : db_.get_products()) {
            // Products sold in an excluded unit cannot be chosen here, even if they appear among a
            // client's purchases.
            if (unidad_excluida(p.unidad)) continue;
            // Product 12, "Ron", in unit "Botella" reads "12 - Ron (Botella)". Name and unit go
            // into one arg call, which replaces both markers in a single pass, so a name
            // containing "%3" is not mistaken for a marker.
            products.push_back(
                {p.id, QStringLiteral("%1 - %2 (%3)").arg(p.id).arg(qs(p.nombre), qs(p.unidad))});
        }
    } catch (const std::exception& e) {
        db_.logger()->error("Error cargando clientes o productos: {}", e.what());
        Dialogs::instance().error(
            this, QStringLiteral("Error"),
            QStringLiteral("No se pudieron cargar clientes y productos: %1").arg(e.what()));
    }
    clientes_->set_choices(std::move(clients));
    productos_->set_choices(std::move(products));
    // Filling a model may move a combo's selection. Clearing it here makes client and product
    // deliberate choices instead of the first in the list.
    combo_cliente_->setCurrentIndex(-1);
    combo_producto_->setCurrentIndex(-1);
}

// The table is emptied before anything can fail, so the purchases of the previous client never
// remain beside a new one.
void DepositDialog::load_purchases(int client_row) {
    compras_->clear();
    const auto cliente = clientes_->id_at(client_row);
    if (!cliente) return;
    try {
        compras_->show_purchases(db_.get_client_recent_purchases(*cliente));
    } catch (const std::exception& e) {
        // Only a help for filling the form: the form works without it.
        db_.logger()->error("Error cargando compras recientes: {}", e.what());
    }
}

void DepositDialog::use_purchase(int row) {
    if (row < 0 || row >= compras_->rowCount()) return;
    // A reference into the model, valid here because nothing below changes compras_.
    const CompraRecienteRow& compra = compras_->row_at(row);
    // load_choices leaves some units out, so the purchased product may not be in the list; a
    // negative answer means it was not found.
    const int choice = productos_->find(compra.producto_id, qs(compra.producto_nombre));
    if (choice >= 0) combo_producto_->setCurrentIndex(choice);
    // Replaces whatever was typed as quantity and notes. Both remain editable before confirming.
    entry_cantidad_->setText(written_quantity(compra.cantidad));
    entry_notas_->setText(QStringLiteral("Cargado de Venta %1").arg(qs(compra.venta_codigo)));
}

void DepositDialog::limpiar() {
    combo_cliente_->setCurrentIndex(-1);
    combo_producto_->setCurrentIndex(-1);
    entry_cantidad_->setText(QStringLiteral("1"));
    entry_notas_->clear();
    // Resetting the client combo from code does not run load_purchases, so the table has to be
    // emptied separately.
    compras_->clear();
}

void DepositDialog::confirmar() {
    Dialogs& dialogs = Dialogs::instance();
    // An unselected combo has index -1, for which id_at gives no id; that is how a missing choice
    // is noticed below.
    const auto cliente = clientes_->id_at(combo_cliente_->currentIndex());
    const auto producto = productos_->id_at(combo_producto_->currentIndex());
    if (!cliente || !producto) {
        dialogs.error(
            this, QStringLiteral("Error"),
            QStringLiteral("Asegúrese de seleccionar cliente/producto y cantidad válida"));
        return;
    }
    // Zero and negative quantities are refused, as is anything over MAX_QUANTITY. A refusal ends
    // the attempt with the form untouched.
    const auto cantidad =
        read_quantity_entry(entry_cantidad_, NumberFloor::above_zero, MAX_QUANTITY);
    if (!cantidad) return;
    // When the form was filled from a purchase, its sale code reaches the store only as part of
    // the notes text; the dialog keeps no other record of the row used.
    const Result r = db_.add_liquor_deposit(*cliente, *producto, Value(*cantidad), std::nullopt,
                                            entry_notas_->text().toStdString());
    // A refusal by the store also leaves the dialog open with its entries, so they can be
    // corrected and confirmed again.
    if (!r.ok) {
        dialogs.error(this, QStringLiteral("Error"),
                      named_as_form(qs(r.message), {{"notas", entry_notas_}}));
        return;
    }
    dialogs.info(this, QStringLiteral("Éxito"), qs(r.message));
    // Emitted while the dialog is still open, and only after the store has accepted the deposit.
    emit saved();
    close();
}

}  // namespace pos
