/*
 * Shows the tables as a list and starts their adding, editing and deletion. Rows come in through
 * show_tables, and the view never reads them from the store itself. Changes go out two ways:
 * single tables through a TableDialog whose signals are passed on, and selected rows through
 * eliminar_seleccionados, which calls the store directly. Both end in saved() or deleted(), and
 * the owner is expected to answer with a fresh show_tables. The delete button follows the
 * selection, so it is updated whenever the selection or the model's contents change.
 */
#include "modules/restaurant/table_setup_view.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/database_manager.h"
#include "modules/restaurant/mesa_table_model.h"
#include "modules/restaurant/table_dialog.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

namespace {

// These give the list a minimum height of 40 * (5 + 1) + 4 = 244 pixels; above that it stretches
// with the window.
constexpr int MINIMUM_ROWS = 5;
constexpr int ROW_HEIGHT = 40;

}  // namespace

TableSetupView::TableSetupView(QWidget* parent, DatabaseManager& db) : QWidget(parent), db_(db) {
    setObjectName("vista_gestion");
    set_icon_factory(this, &icon_factory_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(15);
    // The header comes first because it creates the delete button, which update_delete_button
    // needs as soon as the table's signals are connected.
    layout->addWidget(build_header());

    auto* card = new QFrame(this);
    Theme::set_role(card, StyleRole::card);
    auto* card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(2, 2, 2, 2);
    model_ = new MesaTableModel(this);
    table_ = new QTableView(card);
    table_->setObjectName("tabla_mesas");
    table_->setAccessibleName(QStringLiteral("Mesas"));
    table_->setModel(model_);
    Theme::configure_table(table_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table_->setShowGrid(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->horizontalHeader()->setHighlightSections(false);
    // The list takes the height the screen has (fifteen rows on a 1080-pixel
    // screen), never so much that a smaller screen cuts it off.
    table_->setMinimumHeight(ROW_HEIGHT * (MINIMUM_ROWS + 1) + 4);
    // The row is copied into the window, so refilling the list meanwhile does not change what is
    // being edited.
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) open_table_window(model_->row_at(index.row()));
    });
    // Must come after setModel, which gives the table the selection model connected here.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TableSetupView::update_delete_button);
    // A model reset clears the selection without emitting selectionChanged. Without this
    // connection the button would stay enabled after a refill with nothing selected.
    connect(model_, &QAbstractItemModel::modelReset, this, &TableSetupView::update_delete_button);
    card_layout->addWidget(table_);
    layout->addWidget(card, 1);
    update_delete_button();
}

QWidget* TableSetupView::build_header() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(make_label(header, QStringLiteral("Administración de Mesas"),
                              StyleRole::primary_label, Theme::FONT_SIZE_XL, true,
                              "lbl_titulo_gestion"));
    row->addStretch(1);

    btn_eliminar_ = Theme::make_button(header, {.text = QStringLiteral(" Eliminar Seleccionados"),
                                                .role = StyleRole::danger_button,
                                                .object_name = "btn_eliminar_seleccionados",
                                                .height = 40});
    btn_eliminar_->setIcon(
        QIcon(icon_factory_.get_icon(QStringLiteral("trash-2"), 20, QColor(Qt::white))));
    btn_eliminar_->setIconSize(QSize(20, 20));
    connect(btn_eliminar_, &QPushButton::clicked, this, &TableSetupView::eliminar_seleccionados);
    row->addWidget(btn_eliminar_);

    auto* agregar = Theme::make_button(header, {.text = QStringLiteral("+ Agregar Mesa"),
                                                .role = StyleRole::success_button,
                                                .object_name = "btn_agregar_mesa",
                                                .height = 40});
    // The lambda drops the bool that clicked carries and uses the default argument, which means a
    // new table.
    connect(agregar, &QPushButton::clicked, this, [this] { open_table_window(); });
    row->addWidget(agregar);
    return header;
}

void TableSetupView::show_tables(std::vector<MesaRow> mesas) { model_->set_rows(std::move(mesas)); }

// The window's signals are connected straight to this view's signals of the same name, before it
// opens. open() returns at once, so the caller gets the window while it is still showing.
TableDialog* TableSetupView::open_table_window(std::optional<MesaRow> editing) {
    auto* dialog = new TableDialog(this, db_, std::move(editing));
    connect(dialog, &ModalDialog::saved, this, &TableSetupView::saved);
    connect(dialog, &ModalDialog::deleted, this, &TableSetupView::deleted);
    dialog->open();
    return dialog;
}

// Selected rows come in no promised order, so they are sorted to follow the list: picking row 4
// and then row 1 gives 1, 4. The result holds copies, which stay valid if the list is refilled.
std::vector<MesaRow> TableSetupView::selected() const {
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    std::vector<MesaRow> out;
    for (int r : rows) out.push_back(model_->row_at(r));
    return out;
}

void TableSetupView::update_delete_button() {
    btn_eliminar_->setEnabled(table_->selectionModel()->hasSelection());
}

void TableSetupView::eliminar_seleccionados() {
    const std::vector<MesaRow> mesas = selected();
    if (mesas.empty()) return;
    Dialogs& dialogs = Dialogs::instance();
    // One occupied table stops the whole batch before the question is asked, and nothing is
    // deleted. The first such table in list order is named.
    for (const MesaRow& m : mesas) {
        if (m.mesa_estado != "ocupada") continue;
        dialogs.warning(this, QStringLiteral("Acción Denegada"),
                        QStringLiteral("La Mesa %1 tiene un pedido activo y no se puede eliminar.")
                            .arg(QString::fromStdString(m.mesa_numero)));
        return;
    }
    const QString count = QString::number(mesas.size());
    const bool yes = dialogs.ask_yes_no(
        this, QStringLiteral("Confirmar Eliminación Masiva"),
        QStringLiteral("¿Eliminar %1 mesa(s) seleccionada(s)?\n\n⚠️ ¡ADVERTENCIA CRÍTICA!\n"
                       "Se borrarán permanentemente todos los registros asociados:\n"
                       "• Historial de pedidos\n• Estadísticas de consumo\n"
                       "• Datos de facturación de estas mesas\n\n"
                       "Esta acción no se puede deshacer. ¿Desea continuar?")
            .arg(count));
    if (!yes) return;
    QStringList refusals;
    // Each table is deleted by its own call, and a refusal does not stop the rest. With three
    // selected and one refused, two are gone and the error lists one message.
    for (const MesaRow& m : mesas) {
        const Result r = db_.delete_mesa(m.mesa_id);
        if (!r.ok) refusals << QString::fromStdString(r.message);
    }
    if (!refusals.isEmpty()) {
        dialogs.error(this, QStringLiteral("Error al eliminar"),
                      QStringLiteral("Algunas mesas no pudieron eliminarse:\n") +
                          refusals.join(QLatin1Char('\n')));
    } else {
        // Reached only without refusals, so the number selected is also the number deleted.
        dialogs.info(
            this, QStringLiteral("Éxito"),
            QStringLiteral("%1 mesa(s) y sus registros eliminados correctamente").arg(count));
    }
    // Sent even after refusals, because other tables of the batch may be gone and the list has to
    // be loaded again.
    emit deleted();
    // Listeners may have refilled the list during the signal, so the button is set from the
    // selection as it is now.
    update_delete_button();
}

}  // namespace pos
