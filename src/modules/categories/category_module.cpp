/*
 * Shows the stored categories in a table with a search box and lets the user add, edit and delete
 * them. Typing, a save in the dialog and a confirmed deletion all end in load_table(), which asks
 * the store again with the current search text. The delete button follows the table's selection
 * through two signals. The widgets are built before the first load, because loading reads the
 * search box and fills the model.
 */
#include "modules/categories/category_module.h"

#include <exception>
#include <utility>
#include <vector>

#include <spdlog/logger.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "components/batch_delete.h"
#include "components/list_table.h"
#include "core/database_manager.h"
#include "modules/categories/category_dialog.h"
#include "modules/categories/category_table_model.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

constexpr int BUTTON_HEIGHT = 40;
constexpr int SEARCH_WIDTH = 300;
constexpr int ROW_HEIGHT = 40;

}  // namespace

CategoryModule::CategoryModule(QWidget* parent, DatabaseManager& db) : QWidget(parent), db_(db) {
    setObjectName("category_module");
    build_ui();
    load_table();
}

void CategoryModule::build_ui() {
    setAttribute(Qt::WA_StyledBackground, true);
    Theme::set_role(this, StyleRole::sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    // The header comes first: it creates btn_eliminar_, which the selection and reset handlers
    // connected below use without a null check.
    layout->addWidget(build_header());

    auto* card = new QWidget(this);
    card->setObjectName("tabla_categorias_card");
    Theme::apply_card_style(card);
    auto* card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(2, 2, 2, 2);
    model_ = new CategoryTableModel(this);
    table_ = new QTableView(card);
    table_->setObjectName("tabla_categorias");
    table_->setAccessibleName(QStringLiteral("Categorías"));
    setup_list_table(table_, model_, true, ROW_HEIGHT);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The dialog takes its row by value, so a reload of the table while it is open does not change
    // what is being edited.
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) open_category_window(model_->row_at(index.row()));
    });
    // A view has a selection model only once it has been given a model, so this follows the table
    // setup. Giving the view another model later would replace the selection model and leave this
    // connection on the old one.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CategoryModule::update_delete_button);
    // A reset drops the selection without announcing it.
    connect(model_, &QAbstractItemModel::modelReset, this, &CategoryModule::update_delete_button);
    card_layout->addWidget(table_);
    layout->addWidget(card, 1);
}

QWidget* CategoryModule::build_header() {
    auto* header = new QWidget(this);
    header->setObjectName("cabecera_categorias");
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Categorías de Productos"), header);
    title->setObjectName("lbl_titulo");
    // On a narrow screen the title takes two lines; the search keeps the
    // width its hint needs.
    title->setWordWrap(true);
    layout->addWidget(title);
    layout->addStretch(1);

    const QString hint = QStringLiteral("Buscar categoría o ubicación...");
    entry_buscar_ = make_entry(header, "entry_buscar_categoria", hint);
    entry_buscar_->setPlaceholderText(hint);
    entry_buscar_->setFixedWidth(SEARCH_WIDTH);
    entry_buscar_->installEventFilter(this);
    layout->addWidget(entry_buscar_);

    auto* nueva = Theme::make_button(header, {.text = QStringLiteral("+ Nueva Categoría"),
                                              .role = StyleRole::success_button,
                                              .object_name = "btn_nueva_categoria",
                                              .height = BUTTON_HEIGHT});
    connect(nueva, &QPushButton::clicked, this, [this] { open_category_window(std::nullopt); });
    layout->addWidget(nueva);

    btn_eliminar_ = Theme::make_button(header, {.text = QStringLiteral(" Eliminar Seleccionados"),
                                                .role = StyleRole::danger_button,
                                                .object_name = "btn_eliminar_seleccionados",
                                                .height = BUTTON_HEIGHT});
    // Nothing is selected at the start, and no signal has fired yet to say so.
    btn_eliminar_->setEnabled(false);
    connect(btn_eliminar_, &QPushButton::clicked, this, &CategoryModule::delete_selected);
    layout->addWidget(btn_eliminar_);

    // The title's look: bold 24 in PRIMARY.
    Theme::apply_header_style(header);
    return header;
}

// Reacts to the release and not the press, because by then the entry has taken the character and
// text() includes it. The event still goes on to the base class, so the entry keeps handling its
// keys as usual.
bool CategoryModule::eventFilter(QObject* watched, QEvent* event) {
    if (watched == entry_buscar_ && event->type() == QEvent::KeyRelease) load_table();
    return QWidget::eventFilter(watched, event);
}

void CategoryModule::load_table() {
    // Cleared before the query, so a failed one leaves an empty table and not the rows of an
    // earlier search.
    model_->set_rows({});
    try {
        model_->set_rows(db_.get_categories(us(entry_buscar_->text())));
    } catch (const std::exception& e) {
        // The exception ends here because this also runs from event handlers, and exceptions must
        // not pass through Qt's event loop. The caller is not told; the failure shows only in the
        // log and as an empty table.
        db_.logger()->error("Error cargando categorías: {}", e.what());
    }
}

void CategoryModule::update_delete_button() {
    btn_eliminar_->setEnabled(!selected_rows(table_).empty());
}

void CategoryModule::delete_selected() {
    std::vector<std::int64_t> ids;
    // Row numbers hold only for the rows now in the model, so they are turned into ids before the
    // question is asked.
    for (int row : selected_rows(table_)) ids.push_back(model_->row_at(row).categoria_id);
    // The method is public and can be called with nothing selected, whatever the button's state;
    // then it ends without asking.
    if (ids.empty()) return;
    const int count = static_cast<int>(ids.size());
    if (!Dialogs::instance().ask_yes_no(
            this, QStringLiteral("Confirmar"),
            QStringLiteral("¿Eliminar %1 categoría(s) seleccionada(s)?").arg(count)))
        return;
    // Ids are deleted one by one, so the outcome can be mixed. With 3 deleted and 2 failed, both
    // messages appear: the first says 3, the second says 2 and adds the text of the first error.
    const BatchOutcome outcome =
        delete_each(ids, [this](std::int64_t id) { return db_.delete_category(id); });
    // Only what the store confirmed is counted as deleted.
    if (outcome.deleted > 0) {
        Dialogs::instance().info(
            this, QStringLiteral("Éxito"),
            QStringLiteral("%1 categoría(s) eliminada(s) correctamente").arg(outcome.deleted));
    }
    if (!outcome.failed.empty()) {
        db_.logger()->error("Error eliminando categorías: {}", outcome.first_error);
        // The error text is inserted last, so a "%1" inside it is shown as it is and not taken for
        // a place to fill.
        Dialogs::instance().error(this, QStringLiteral("Error"),
                                  QStringLiteral("No se pudieron eliminar %1 categoría(s).\n%2")
                                      .arg(static_cast<int>(outcome.failed.size()))
                                      .arg(qs(outcome.first_error)));
    }
    // Reloaded even when every deletion failed, so the table shows what the store holds now. The
    // button is then updated directly, whatever signals the reload sent.
    load_table();
    update_delete_button();
}

// The window is a child of this module and deletes itself when closed, so the returned pointer is
// good only until then. saved() is connected before open(), so no save can be missed.
CategoryDialog* CategoryModule::open_category_window(std::optional<CategoryRow> category) {
    auto* window = new CategoryDialog(this, db_, std::move(category));
    connect(window, &CategoryDialog::saved, this, &CategoryModule::load_table);
    window->open();
    return window;
}

}  // namespace pos
