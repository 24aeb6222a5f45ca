/*
 * Lists the deposits that match a search and opens the windows that add or hand out stock. The
 * search box, the clear button and the dialogs' saved() signal all end in load_deposits(), which
 * reads the box, queries the database and replaces the model's rows. A hand-out starts from the
 * selected table row, which is copied into a new DispatchDialog. The widgets are built once, in
 * the constructor, and have to exist before the first load.
 */
#include "modules/liquor_store/liquor_store_module.h"

#include <exception>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <spdlog/spdlog.h>

#include "core/database_manager.h"
#include "modules/liquor_store/deposit_dialog.h"
#include "modules/liquor_store/deposit_table_model.h"
#include "modules/liquor_store/dispatch_dialog.h"
#include "ui/dialogs.h"
#include "ui/form_widgets.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

// build_ui() must come first: load_deposits() reads search_ and fills model_, which are null until
// the header and the list are built.
LiquorStoreModule::LiquorStoreModule(QWidget* parent, DatabaseManager& db)
    : QWidget(parent), db_(db) {
    setObjectName(QStringLiteral("liquor_store_module"));
    build_ui();
    load_deposits();
}

// The QPointer turns null by itself once the dialog is deleted, so a caller never gets a dangling
// pointer. Defined here rather than in the header because the conversion needs the full dialog
// type, which the header only forward-declares.
DispatchDialog* LiquorStoreModule::dispatch_dialog() const { return dispatch_; }
DepositDialog* LiquorStoreModule::deposit_dialog() const { return deposit_; }

void LiquorStoreModule::build_ui() {
    setAttribute(Qt::WA_StyledBackground, true);
    Theme::set_role(this, StyleRole::sunken);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 15, 20, 20);
    root->setSpacing(15);
    root->addWidget(build_header());
    root->addWidget(build_list(), 1);
}

QWidget* LiquorStoreModule::build_header() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("liquor_header"));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Depósito de Licores / Cuentas de Consumo"), header);
    title->setObjectName(QStringLiteral("lbl_titulo_licoreria"));
    // On a narrow window the title takes two lines rather than being cut.
    title->setWordWrap(true);
    layout->addWidget(title, 1);
    Theme::apply_header_style(header);

    search_ = make_entry(header, "entry_buscar_deposito",
                         QStringLiteral("Buscar cliente o botella..."), QString(), 320);
    search_->setPlaceholderText(QStringLiteral("Buscar cliente o botella..."));
    layout->addWidget(search_);
    QPushButton* clear = Theme::make_button(header, {.text = QStringLiteral("✕"),
                                                     .role = StyleRole::muted_danger_button,
                                                     .object_name = "btn_limpiar_busqueda",
                                                     .font_size = 14,
                                                     .width = 30,
                                                     .height = 30});
    clear->setAccessibleName(QStringLiteral("Limpiar búsqueda"));
    clear->setToolTip(QStringLiteral("Limpiar búsqueda"));
    layout->addWidget(clear);
    layout->addSpacing(8);
    QPushButton* add =
        Theme::make_button(header, {.text = QStringLiteral("+ Registrar Nuevo Consumo"),
                                    .role = StyleRole::success_button,
                                    .object_name = "btn_nuevo_consumo",
                                    .height = 40});
    layout->addWidget(add);

    // textEdited fires for the user's typing but not for changes made in code. Each keystroke
    // therefore runs a query, and the slot takes the text from the box, not from the signal.
    connect(search_, &QLineEdit::textEdited, this, &LiquorStoreModule::load_deposits);
    connect(clear, &QPushButton::clicked, this, &LiquorStoreModule::limpiar_busqueda);
    connect(add, &QPushButton::clicked, this, &LiquorStoreModule::registrar_consumo);
    return header;
}

QWidget* LiquorStoreModule::build_list() {
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("card_depositos"));
    Theme::set_role(card, StyleRole::card);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(15);

    // The view does not take ownership of its model; the module does, as its parent.
    model_ = new DepositTableModel(this);
    table_ = new QTableView(card);
    table_->setObjectName(QStringLiteral("tabla_depositos"));
    table_->setAccessibleName(QStringLiteral("Cuentas de consumo"));
    table_->setModel(model_);
    Theme::configure_table(table_);
    table_->verticalHeader()->hide();
    // Whole rows, one at a time: despachar() asks for selected rows and uses just the first, so it
    // counts on there being no more than one.
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // On a laptop the two name columns are narrow: a long name takes a
    // second line rather than losing its end.
    table_->setWordWrap(true);
    // Each column first gets its listed width, but the two stretched below give theirs up. The
    // other six add up to 605 pixels, so a viewport of 1005 leaves 400, or 200 each for client and
    // product.
    for (int c = 0; c < DepositTableModel::COLUMN_COUNT; ++c)
        table_->setColumnWidth(c, DepositTableModel::column_width(c));
    // Client and product share what room the fixed columns leave.
    table_->horizontalHeader()->setSectionResizeMode(DepositTableModel::CLIENTE,
                                                     QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(DepositTableModel::LICOR,
                                                     QHeaderView::Stretch);
    layout->addWidget(table_, 1);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(10);
    actions->addWidget(make_label(card, QStringLiteral("GESTIÓN"), StyleRole::secondary_label, 10,
                                  true, "lbl_gestion"),
                       0, Qt::AlignHCenter);
    QPushButton* dispatch = Theme::make_button(card, {.text = QStringLiteral("DESPACHAR"),
                                                      .role = StyleRole::primary_button,
                                                      .object_name = "btn_despachar",
                                                      .width = 140,
                                                      .height = 40,
                                                      .compact = true});
    actions->addWidget(dispatch);
    actions->addStretch(1);
    layout->addLayout(actions);

    connect(dispatch, &QPushButton::clicked, this, &LiquorStoreModule::despachar);
    return card;
}

// Rows are fetched into a local list and handed to the model at the end, whether or not the query
// worked. If it throws, the list is still empty, so the table is cleared and old deposits do not
// stay on screen as if they matched the search.
void LiquorStoreModule::load_deposits() {
    std::vector<DepositoRow> rows;
    // This runs as a slot, and Qt does not support exceptions leaving one, so a failed query is
    // logged and shown here.
    try {
        rows = db_.get_liquor_deposits(search_->text().toStdString());
    } catch (const std::exception& e) {
        db_.logger()->error("Error cargando depósitos: {}", e.what());
        Dialogs::instance().error(
            this, QStringLiteral("Error"),
            QStringLiteral("No se pudieron cargar los depósitos: %1").arg(e.what()));
    }
    model_->set_rows(std::move(rows));
}

void LiquorStoreModule::limpiar_busqueda() {
    // clear() does not raise textEdited, so without the explicit load the table would keep showing
    // the old search.
    search_->clear();
    load_deposits();
}

void LiquorStoreModule::despachar() {
    Dialogs& dialogs = Dialogs::instance();
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        dialogs.warning(this, QStringLiteral("Aviso"),
                        QStringLiteral("Seleccione una cuenta de consumo"));
        return;
    }
    // The view's row number can index the model directly because no sorting or filtering proxy
    // sits between them. The row is copied, so a later reload cannot change what the dialog works
    // on.
    const DepositoRow row = model_->row_at(selected.first().row());
    // An exact text match on the state the query returned. A change of that wording in the store
    // has to be made here as well, or finished accounts would get as far as the dispatch window.
    if (row.estado == "Finalizado") {
        dialogs.info(this, QStringLiteral("Aviso"),
                     QStringLiteral("Esta cuenta ya ha sido despachada en su totalidad."));
        return;
    }
    // A new window each time, built around the row just selected; nothing is carried over from an
    // earlier one.
    dispatch_ = new DispatchDialog(this, db_, row);
    open_reloading(dispatch_);
}

void LiquorStoreModule::registrar_consumo() {
    deposit_ = new DepositDialog(this, db_);
    open_reloading(deposit_);
}

// Takes the base class, so both dialogs share one path. Connected before opening, and once per
// dialog since each is new. A window closed without saved() leaves the list and its selection
// alone.
void LiquorStoreModule::open_reloading(ModalDialog* dialog) {
    connect(dialog, &ModalDialog::saved, this, &LiquorStoreModule::load_deposits);
    dialog->open();
}

}  // namespace pos
