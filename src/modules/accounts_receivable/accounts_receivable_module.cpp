/*
 * Builds the receivables screen: a searchable list of debtors on the left, the chosen client's
 * open receivables on the right and two totals in the header. Data is read from the database into
 * two models, debtors_ and cuentas_, which the two tables show. Choosing a debtor ends in
 * select_client(), which sets selected_client_, turns the stack to the detail page and loads that
 * client's receivables. A payment starts from the detail page, and once it is saved
 * after_payment() reloads the totals and the list, then the same client. The widgets and models
 * must be built before the first load, because the load writes straight into them.
 */
#include "modules/accounts_receivable/accounts_receivable_module.h"

#include <exception>
#include <utility>

#include <spdlog/logger.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "components/list_table.h"
#include "core/auth.h"
#include "core/base/constants.h"
#include "core/database_manager.h"
#include "modules/accounts_receivable/debtor_card_delegate.h"
#include "modules/accounts_receivable/debtor_list_model.h"
#include "modules/accounts_receivable/payment_dialog.h"
#include "modules/accounts_receivable/receivable_table_model.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {
namespace {

constexpr int ROW_HEIGHT = 40;

QString money_text(Money value) { return qs(format_currency(value)); }

// A list of whole rows, one chosen at a time, read only.
void make_row_table(QTableView* table) {
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
}

}  // namespace

AccountsReceivableModule::AccountsReceivableModule(QWidget* parent, DatabaseManager& db,
                                                   AuthSystem& auth)
    : QFrame(parent), db_(db), auth_(auth) {
    setObjectName("cxc_module");
    set_icon_factory(this, &icon_factory_);
    // Creates the labels, the search field and the models that load_global_data() uses without a
    // check; their pointers are null until this returns.
    build_ui();
    load_global_data();
}

AccountsReceivableModule::~AccountsReceivableModule() = default;

// Gives 0 when nobody is logged in. The result goes both to the register lookup and to the payment
// dialog as the paying user's id.
std::int64_t AccountsReceivableModule::user_id() const {
    const auto& user = auth_.current_user();
    return user ? user->id : 0;
}

// The fixed closing sentence is joined to the advice and brings its own leading space, so callers
// pass one complete sentence without a trailing space.
void AccountsReceivableModule::show_error(const char* context, const char* what,
                                          const QString& advice) {
    db_.logger()->error("{}: {}", context, what);
    Dialogs::instance().error(
        this, QStringLiteral("Error"),
        advice + QStringLiteral(" Verifique la conexión con el servidor e intente de nuevo."));
}

void AccountsReceivableModule::build_ui() {
    Theme::set_role(this, StyleRole::page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 20);
    layout->setSpacing(15);
    layout->addWidget(build_header());

    auto* body = new QHBoxLayout();
    body->setSpacing(15);
    // The stretch factors 1 and 2 give the list about a third of the width and the detail about
    // two thirds, as long as the list keeps its minimum of 260.
    body->addWidget(build_list_panel(), 1);
    body->addWidget(build_detail_panel(), 2);
    layout->addLayout(body, 1);
}

QWidget* AccountsReceivableModule::build_header() {
    auto* header = new QWidget(this);
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(15);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    titles->addWidget(make_label(header, QStringLiteral("Cuentas por Cobrar"),
                                 StyleRole::primary_label, 24, true, "lbl_titulo_cxc"));
    titles->addWidget(make_label(header, QStringLiteral("Gestión de Cartera y Créditos"),
                                 StyleRole::secondary_label, 13, false, "lbl_subtitulo_cxc"));
    hl->addLayout(titles);
    hl->addStretch(1);
    hl->addWidget(build_kpi_card(QStringLiteral("Vencido"), QStringLiteral("circle-alert"),
                                 Theme::DANGER, "lbl_vencido", lbl_vencido_));
    hl->addWidget(build_kpi_card(QStringLiteral("Total Cartera"), QStringLiteral("wallet"),
                                 Theme::PRIMARY, "lbl_total_cartera", lbl_total_cartera_));
    return header;
}

// `value` is an output: a reference to one of the label members, which receives the new label so
// that load_global_data() can set its figure later. Until then the card shows a zero amount.
QWidget* AccountsReceivableModule::build_kpi_card(const QString& title, const QString& icon,
                                                  const char* icon_colour, const char* value_name,
                                                  QLabel*& value) {
    auto* card = new QFrame(this);
    Theme::set_role(card, StyleRole::inset);
    card->setFixedSize(180, 70);
    auto* cl = new QHBoxLayout(card);
    cl->setContentsMargins(12, 8, 12, 8);
    cl->setSpacing(10);
    cl->addWidget(make_icon_label(card, icon_factory_, icon, 32, theme_color(icon_colour)));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    texts->addWidget(make_label(card, title, StyleRole::secondary_label, 11));
    value = make_label(card, money_text(Money{}), StyleRole::text_label, 16, true, value_name);
    texts->addWidget(value);
    cl->addLayout(texts, 1);
    return card;
}

QWidget* AccountsReceivableModule::build_list_panel() {
    auto* panel = new QFrame(this);
    panel->setObjectName("panel_deudores");
    Theme::set_role(panel, StyleRole::sunken);
    panel->setMinimumWidth(260);
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(10, 10, 10, 10);
    pl->setSpacing(10);

    auto* search = new QFrame(panel);
    Theme::set_role(search, StyleRole::card);
    search->setFixedHeight(40);
    auto* sl = new QHBoxLayout(search);
    sl->setContentsMargins(12, 0, 10, 0);
    sl->setSpacing(8);
    sl->addWidget(make_icon_label(search, icon_factory_, QStringLiteral("search"), 18,
                                  theme_color(Theme::TEXT_MUTED)));
    entry_buscar_ = new QLineEdit(search);
    entry_buscar_->setObjectName("entry_buscar_deudor");
    const QString hint = QStringLiteral("Buscar cliente...");
    entry_buscar_->setPlaceholderText(hint);
    entry_buscar_->setAccessibleName(hint);
    entry_buscar_->setFont(Theme::font(Theme::FONT_SIZE_NORMAL));
    Theme::set_role(entry_buscar_, StyleRole::bare_entry);
    // textChanged fires for changes made by code as well as for typing, which is why
    // load_global_data() blocks it while it empties the field.
    connect(entry_buscar_, &QLineEdit::textChanged, this,
            &AccountsReceivableModule::filter_clients);
    sl->addWidget(entry_buscar_, 1);
    pl->addWidget(search);

    // A view does not take ownership of its model, so the module is made the parent and frees it.
    debtors_ = new DebtorListModel(this);
    lista_deudores_ = new QTableView(panel);
    lista_deudores_->setObjectName("lista_deudores");
    lista_deudores_->setAccessibleName(QStringLiteral("Deudores"));
    Theme::set_role(lista_deudores_, StyleRole::sunken);
    // The selection model connected further down exists only once the view has a model, so this
    // call has to come first. Setting another model later would replace the selection model and
    // leave that connection on the old one.
    lista_deudores_->setModel(debtors_);
    // The view does not own its delegate either; passing the view as parent ties their lifetimes
    // together.
    lista_deudores_->setItemDelegate(new DebtorCardDelegate(lista_deudores_));
    make_row_table(lista_deudores_);
    lista_deudores_->horizontalHeader()->hide();
    // Although hidden, the header still sets the column widths: the single column is stretched so
    // that a card fills the whole list.
    lista_deudores_->horizontalHeader()->setStretchLastSection(true);
    // The hidden vertical header fixes the row height, so it must agree with the height the
    // delegate lays its card out for.
    lista_deudores_->verticalHeader()->setDefaultSectionSize(DebtorCardDelegate::CARD_HEIGHT);
    lista_deudores_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lista_deudores_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click on another card also changes the selection, so on_debtor_chosen() is reached twice.
    // The second call finds the id already chosen and does nothing.
    connect(lista_deudores_, &QTableView::clicked, this,
            &AccountsReceivableModule::on_debtor_chosen);
    // A chosen card is a selected one: the focus coming back to the list
    // makes its first card current without selecting it, and must not switch
    // the client (the one just paid for may have left the list).
    connect(lista_deudores_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // `selected` holds only the newly selected cells, so it is empty when a change
                // merely removes the selection; the current client then stays.
                if (!selected.indexes().isEmpty()) on_debtor_chosen(selected.indexes().front());
            });
    pl->addWidget(lista_deudores_, 1);
    return panel;
}

QWidget* AccountsReceivableModule::build_detail_panel() {
    auto* panel = new QFrame(this);
    Theme::set_role(panel, StyleRole::card);
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(20, 15, 20, 15);
    panel_detalle_ = new QStackedWidget(panel);
    panel_detalle_->setObjectName("panel_detalle");
    auto* none =
        make_label(panel_detalle_, QStringLiteral("Seleccione un cliente para ver detalles"),
                   StyleRole::muted_label, 16, false, "lbl_sin_seleccion");
    none->setAlignment(Qt::AlignCenter);
    // The order of these two calls matters. The first page added becomes the current one, so the
    // hint shows at the start, and select_client() turns to the detail by its index 1.
    panel_detalle_->addWidget(none);
    panel_detalle_->addWidget(build_detail());
    pl->addWidget(panel_detalle_);
    return panel;
}

QWidget* AccountsReceivableModule::build_detail() {
    auto* detail = new QWidget(panel_detalle_);
    detail->setObjectName("detalle_cliente");
    auto* dl = new QVBoxLayout(detail);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(10);

    auto* top = new QHBoxLayout();
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    lbl_nombre_ =
        make_label(detail, QString(), StyleRole::primary_label, 20, true, "lbl_cliente_nombre");
    lbl_doc_ =
        make_label(detail, QString(), StyleRole::secondary_label, 12, false, "lbl_cliente_doc");
    names->addWidget(lbl_nombre_);
    names->addWidget(lbl_doc_);
    top->addLayout(names, 1);

    auto* abono = Theme::make_button(detail, {.text = QStringLiteral("Registrar Abono"),
                                              .role = StyleRole::success_button,
                                              .object_name = "btn_registrar_abono",
                                              .font_size = 12,
                                              .height = 40});
    abono->setIcon(
        QIcon(icon_factory_.get_icon(QStringLiteral("circle-dollar-sign"), 18, QColor(Qt::white))));
    connect(abono, &QPushButton::clicked, this, [this] { open_payment_modal_auto(); });
    top->addWidget(abono);
    auto* historial = Theme::make_button(detail, {.text = QStringLiteral("Historial Pagos"),
                                                  .role = StyleRole::secondary_button,
                                                  .object_name = "btn_historial",
                                                  .font_size = 12,
                                                  .height = 40});
    historial->setIcon(QIcon(
        icon_factory_.get_icon(QStringLiteral("history"), 18, theme_color(Theme::TEXT_PRIMARY))));
    connect(historial, &QPushButton::clicked, this, &AccountsReceivableModule::show_history);
    top->addWidget(historial);
    dl->addLayout(top);
    dl->addWidget(build_receivable_table(detail), 1);
    return detail;
}

QTableView* AccountsReceivableModule::build_receivable_table(QWidget* parent) {
    // Owned by the module, like the debtor model. It stays empty until a client is chosen, and
    // open_payment_modal_auto() checks for that.
    cuentas_ = new ReceivableTableModel(this);
    tabla_cuentas_ = new QTableView(parent);
    tabla_cuentas_->setObjectName("tabla_cuentas");
    tabla_cuentas_->setAccessibleName(QStringLiteral("Cuentas pendientes"));
    setup_list_table(tabla_cuentas_, cuentas_, false, ROW_HEIGHT);
    // Headings and amounts always readable in full; the sale code takes the
    // room that is left.
    QHeaderView* columns = tabla_cuentas_->horizontalHeader();
    columns->setMinimumSectionSize(50);
    // Sets the mode of all the columns, so it must come before the exception for FACTURA; the
    // other way round it would overwrite the stretch.
    columns->setSectionResizeMode(QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(ReceivableTableModel::FACTURA, QHeaderView::Stretch);
    return tabla_cuentas_;
}

// A failed read is reported and the method then carries on with a default-constructed result, so
// the list and both figures are replaced instead of keeping those of the previous load. The
// selected client is left as it is.
void AccountsReceivableModule::load_global_data() {
    CarteraResumen cartera;
    try {
        cartera = db_.get_cartera();
    } catch (const std::exception& e) {
        show_error("Error cargando cartera", e.what(),
                   QStringLiteral("No se pudo cargar la cartera."));
    }
    // Only the debtor list is moved out; cartera.vencido is still read below. The portfolio total
    // is added up by the model, so its label can be set only after this call.
    debtors_->set_debtors(std::move(cartera.deudores));
    lbl_total_cartera_->setText(money_text(debtors_->total()));
    lbl_vencido_->setText(money_text(cartera.vencido));
    {
        // Without the blocker, clearing a filled field would run filter_clients() and build the
        // list an extra time. The explicit render below is needed in any case, since clearing an
        // already empty field emits nothing.
        const QSignalBlocker quiet(entry_buscar_);
        entry_buscar_->clear();
    }
    render_client_list();
}

// Changing the filter rebuilds the rows, so the chosen client's card has to be found and marked
// again, possibly at another row.
void AccountsReceivableModule::render_client_list(const QString& filter) {
    debtors_->set_filter(filter);
    // The chosen client stays marked while the filter shows it.
    if (!selected_client_) return;
    const int row = debtors_->row_of(*selected_client_);
    // The chosen client is filtered out or no longer in the list: no card is marked, but
    // selected_client_ and the detail page stay as they are.
    if (row < 0) return;
    // Keeps this mark, set by code, from reaching the selectionChanged handler as if the user had
    // chosen a card.
    const QSignalBlocker quiet(lista_deudores_->selectionModel());
    lista_deudores_->selectionModel()->setCurrentIndex(
        debtors_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void AccountsReceivableModule::filter_clients() { render_client_list(entry_buscar_->text()); }

void AccountsReceivableModule::on_debtor_chosen(const QModelIndex& index) {
    if (!index.isValid()) return;
    // The id is taken out before select_client() runs, because that call rebuilds the rows and the
    // index no longer stands for this debtor afterwards.
    const auto id = index.data(DebtorListModel::ClienteIdRole).toLongLong();
    // An empty optional differs from every id, so the first choice always passes. Choosing the
    // same client again does not read the receivables anew.
    if (selected_client_ != id) select_client(id);
}

void AccountsReceivableModule::select_client(std::int64_t cliente_id) {
    // Must be set first: both render_client_list() and reload_receivables() below work from this
    // member, not from the argument.
    selected_client_ = cliente_id;
    // A client who no longer owes keeps the header of the last load.
    if (const DeudorRow* d = debtors_->find(cliente_id)) {
        lbl_nombre_->setText(qs(d->cliente_nombre));
        lbl_doc_->setText(QStringLiteral("Doc: %1").arg(qs(d->cliente_numero_documento)));
    }
    panel_detalle_->setCurrentIndex(1);
    // Passes the text now in the search field, so that choosing a client does not undo the user's
    // filter.
    render_client_list(entry_buscar_->text());
    reload_receivables();
}

// Needs a chosen client, as the optional is dereferenced without a check; select_client(), its
// caller, has just set it. After a failed read the table is given no rows, so the previous
// client's receivables cannot stand under the new client's name.
void AccountsReceivableModule::reload_receivables() {
    std::vector<CuentaPendienteRow> rows;
    try {
        rows = db_.get_cuentas_pendientes(*selected_client_);
    } catch (const std::exception& e) {
        show_error("Error cargando cuentas del cliente", e.what(),
                   QStringLiteral("No se pudieron cargar las cuentas del cliente."));
    }
    // The model gets today's date along with the rows, taken from the database manager's clock and
    // written as year, month, day.
    cuentas_->set_rows(std::move(rows), db_.clock().format_now("%Y-%m-%d"));
}

PaymentDialog* AccountsReceivableModule::open_payment_modal_auto() {
    if (cuentas_->rowCount() == 0) {
        Dialogs::instance().warning(this, QStringLiteral("Info"),
                                    QStringLiteral("Este cliente no tiene deudas pendientes."));
        return nullptr;
    }
    const QModelIndexList chosen = tabla_cuentas_->selectionModel()->selectedRows();
    // Row 0 exists here because an empty table has already returned above.
    const int row = chosen.isEmpty() ? 0 : chosen.front().row();
    return open_payment_modal(cuentas_->row_at(row).cuenta_id);
}

// Checks the register before anything else and reads the payment methods only when one is open.
// The receivable is then looked up among the rows on display, so an id belonging to another client
// opens nothing.
PaymentDialog* AccountsReceivableModule::open_payment_modal(std::int64_t cuenta_id) {
    std::optional<CajaAbiertaRow> caja;
    std::vector<MetodoPagoRow> metodos;
    try {
        caja = db_.get_caja_abierta(user_id());
        if (caja) metodos = db_.get_metodos_pago(true);
    } catch (const std::exception& e) {
        show_error("Error consultando la caja", e.what(),
                   QStringLiteral("No se pudo consultar la caja."));
        return nullptr;
    }
    if (!caja) {
        Dialogs::instance().error(this, QStringLiteral("Caja Cerrada"),
                                  QStringLiteral("Debe abrir caja antes de recibir dinero."));
        return nullptr;
    }
    for (const CuentaPendienteRow& cuenta : cuentas_->rows()) {
        if (cuenta.cuenta_id != cuenta_id) continue;
        // The dialog takes its own copy of the row, so it does not depend on the table being
        // reloaded later. Moving metodos inside a loop works because this pass ends in a return.
        auto* dialog =
            new PaymentDialog(this, db_, cuenta, {user_id(), caja->caja_id}, std::move(metodos));
        connect(dialog, &PaymentDialog::saved, this, &AccountsReceivableModule::after_payment);
        // open() returns at once instead of waiting for the user, so the outcome arrives later
        // through the saved signal.
        dialog->open();
        dialog->activateWindow();
        return dialog;
    }
    // No shown row has this id; the caller gets nullptr and the user sees no message.
    return nullptr;
}

void AccountsReceivableModule::after_payment() {
    Dialogs::instance().info(this, QStringLiteral("Éxito"), QStringLiteral("Pago registrado"));
    const auto client = selected_client_;
    load_global_data();
    // Calls select_client() directly, because on_debtor_chosen() would ignore an unchanged id and
    // leave the receivables from before the payment. If the client is missing from the new list,
    // the name and document stay, no card is marked and the receivables are still reloaded.
    if (client) select_client(*client);
}

void AccountsReceivableModule::show_history() {
    Dialogs::instance().info(this, QStringLiteral("Proximamente"),
                             QStringLiteral("Historial detallado de abonos en siguiente "
                                            "actualización."));
}

}  // namespace pos
