/*
 * Shows the product catalogue with its category filter, search box and summary figures, and opens
 * the windows that change it. Data comes in two ways: categories are read directly and rebuilt
 * into buttons, while products and figures are read in the background and reach the table and
 * cards through take_answer. Searching and filtering work on the list already held by model_, and
 * both end in show_filter_result, which puts up or removes the "nothing found" placeholder.
 * Changes go to the database first and then trigger a new load, so the table is not patched by
 * hand. The widgets have to be built before any load, since the loads write into them.
 */
#include "modules/inventory/inventory_module.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <spdlog/logger.h>

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "components/batch_delete.h"
#include "components/list_table.h"
#include "components/product_catalogue.h"
#include "core/base/constants.h"
#include "core/database_manager.h"
#include "modules/inventory/inventory_category_dialog.h"
#include "modules/inventory/labels_dialog.h"
#include "modules/inventory/product_dialog.h"
#include "modules/inventory/product_table_model.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {
namespace {

constexpr int ROW_HEIGHT = 35;
// With no vertical margins in the bar, 60 leaves 9 pixels above and below a button of
// BUTTON_HEIGHT: (60 - 42) / 2.
constexpr int TOOLBAR_HEIGHT = 60;
constexpr int BUTTON_HEIGHT = 42;
constexpr int EMPTY_STATE_WIDTH = 520;
// Room a cell keeps around its text.
constexpr int CELL_PADDING = 18;
// A category's entry and its "✎" beside it.
constexpr int CATEGORY_HEIGHT = 36;
// The width of the "✎" and the gap before it are also subtracted in fit_category_names: 28 + 6 =
// 34 pixels a name cannot use. The layout and that sum must keep using the same constants.
constexpr int EDIT_WIDTH = 28;
constexpr int EDIT_GAP = 6;
// Key of a dynamic property that keeps a category button's unbroken name. fit_category_names
// overwrites the button's text with a wrapped one, so the original has to live elsewhere. Buttons
// without the property are left alone there.
constexpr const char* FULL_NAME = "full_name";

// The picture is rendered at the same size the button is told to show; otherwise the button would
// use its style's default icon size and could shrink it.
void set_button_icon(QPushButton* button, IconRenderer& icons, const QString& name, int size) {
    button->setIcon(QIcon(icons.get_icon(name, size, QColor(Qt::white))));
    button->setIconSize(QSize(size, size));
}

}  // namespace

// build_ui comes first because load_categories fills category_layout_ and the product answer
// writes to the model and labels. The categories are in the panel when the constructor returns,
// but the products may still be on their way.
InventoryModule::InventoryModule(QWidget* parent, DatabaseManager& db)
    : QWidget(parent), db_(db), icon_factory_(20, QColor(Qt::white)) {
    setObjectName("inventory_module");
    set_icon_factory(this, &icon_factory_);
    build_ui();
    load_categories();
    load_products();
}

InventoryModule::~InventoryModule() = default;

void InventoryModule::build_ui() {
    setAttribute(Qt::WA_StyledBackground, true);
    Theme::set_role(this, StyleRole::surface);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch factors 1 and 4 split the width: in a 1000 pixel screen the categories get 200 and
    // the main panel 800. The split holds because both panels ignore their own preferred width.
    layout->addWidget(build_category_panel(), 1);
    layout->addWidget(build_main_panel(), 4);
}

QWidget* InventoryModule::build_category_panel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("panel_categorias");
    Theme::set_role(panel, StyleRole::sunken);
    // The panel keeps its fifth of the width whatever the names hold.
    panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(15, 20, 10, 15);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->addWidget(make_label(panel, QStringLiteral("Categorías"), StyleRole::primary_label, 20,
                                 true, "lbl_categorias"));
    header->addStretch(1);
    auto* nueva = Theme::make_button(panel, {.text = QStringLiteral("+"),
                                             .role = StyleRole::primary_button,
                                             .object_name = "btn_nueva_categoria",
                                             .font_size = 16,
                                             .width = 34,
                                             .height = 34,
                                             .compact = true});
    nueva->setAccessibleName(QStringLiteral("Nueva categoría"));
    nueva->setToolTip(QStringLiteral("Nueva categoría"));
    connect(nueva, &QPushButton::clicked, this, [this] { open_category_window(std::nullopt); });
    header->addWidget(nueva);
    layout->addLayout(header);

    auto* list = new NativeScrollableFrame(panel, QLatin1String(Theme::BG_ACCENT));
    list->setObjectName("lista_categorias");
    // This layout stays for the life of the panel; rebuild_category_list only swaps the single
    // widget inside it, so the scroll area itself is not rebuilt.
    category_layout_ = new QVBoxLayout(list->inner);
    category_layout_->setContentsMargins(0, 0, 4, 0);
    layout->addWidget(list, 1);
    return panel;
}

QWidget* InventoryModule::build_main_panel() {
    main_panel_ = new QWidget(this);
    main_panel_->setObjectName("panel_principal");
    // Ignored here as well, so a long toolbar or wide columns cannot take room from the category
    // panel.
    main_panel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(main_panel_);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(15);
    layout->addWidget(build_figures(main_panel_));
    layout->addWidget(build_toolbar(main_panel_));

    auto* card = new QWidget(main_panel_);
    card->setObjectName("tabla_productos_card");
    Theme::apply_card_style(card);
    auto* card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(2, 2, 2, 2);
    model_ = new ProductTableModel(this);
    table_ = new QTableView(card);
    table_->setObjectName("tabla_productos");
    table_->setAccessibleName(QStringLiteral("Productos"));
    setup_list_table(table_, model_, true, ROW_HEIGHT);
    QHeaderView* columns = table_->horizontalHeader();
    // Set before the widths below, because the header raises a smaller width to its minimum and
    // the style's default minimum could be wider than the ID column.
    columns->setMinimumSectionSize(ProductTableModel::column_width(ProductTableModel::ID));
    for (int c = 0; c < ProductTableModel::COLUMN_COUNT; ++c)
        table_->setColumnWidth(c, ProductTableModel::column_width(c));
    // Widened where the usual widths would cut a whole barcode or a unit.
    table_->ensurePolished();
    // Measured after polishing, so the font is the one the style gives the table, not the one it
    // was created with.
    const QFontMetrics metrics(table_->font());
    // Takes the larger of the usual width and the sample's width plus padding. If a barcode
    // measures 110 pixels, it needs 110 + 18 = 128: a usual width of 100 grows to 128, while one
    // of 150 stays.
    auto at_least = [&](int column, const QString& sample) {
        table_->setColumnWidth(column, std::max(ProductTableModel::column_width(column),
                                                metrics.horizontalAdvance(sample) + CELL_PADDING));
    };
    at_least(ProductTableModel::CODIGO, QStringLiteral("7591234567890"));
    at_least(ProductTableModel::UNIDAD, QStringLiteral("Kilogramo"));
    // The name takes the room the fixed widths leave.
    columns->setSectionResizeMode(ProductTableModel::NOMBRE, QHeaderView::Stretch);
    // The clicked index is not used; the product comes from the selection, as its first row.
    connect(table_, &QTableView::doubleClicked, this, [this] { edit_selected_product(); });
    // The selection model is asked for only after the table has its model, since setting a model
    // gives the view a new selection model and connections to an old one would go quiet. The
    // toolbar is already built, so the buttons this slot changes exist.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &InventoryModule::update_delete_button);
    // A reset drops the selection without announcing it.
    connect(model_, &QAbstractItemModel::modelReset, this, &InventoryModule::update_delete_button);
    card_layout->addWidget(table_);
    layout->addWidget(card, 1);

    // The placeholder lies outside the layout, so resizes of this panel have to be watched to keep
    // it centred.
    main_panel_->installEventFilter(this);
    return main_panel_;
}

QWidget* InventoryModule::build_figures(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName("fila_indicadores");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(15);
    // Builds one card and returns its value label, the only part that changes later. The initial
    // text stays until the first successful load reaches show_totals.
    auto add = [&](const char* card_name, const QString& title, const QString& icon,
                   const char* colour, const QString& initial, const char* value_name) {
        auto* card = new QWidget(row);
        card->setObjectName(QLatin1String(card_name));
        Theme::set_role(card, StyleRole::sunken_card);
        // With its own width ignored and an equal stretch, each card gets a third of the row, so a
        // long amount in one does not squeeze the others.
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* cl = new QHBoxLayout(card);
        cl->setContentsMargins(18, 14, 18, 14);
        cl->setSpacing(14);
        cl->addWidget(make_icon_label(card, icon_factory_, icon, 32, theme_color(colour)));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(make_label(card, title, StyleRole::secondary_label, 12, true));
        QLabel* value =
            make_label(card, initial, StyleRole::text_label, Theme::FONT_SIZE_XL, true, value_name);
        texts->addWidget(value);
        cl->addLayout(texts, 1);
        layout->addWidget(card, 1);
        return value;
    };
    lbl_total_ =
        add("card_total_productos", QStringLiteral("Total Productos"), QStringLiteral("box"),
            Theme::PRIMARY, QStringLiteral("0"), "lbl_total_productos");
    lbl_valor_ = add("card_valor_inventario", QStringLiteral("Valor Inventario"),
                     QStringLiteral("dollar-sign"), Theme::PRIMARY, QStringLiteral("$0.00"),
                     "lbl_valor_inventario");
    lbl_bajo_ =
        add("card_bajo_stock", QStringLiteral("Bajo Stock"), QStringLiteral("triangle-alert"),
            Theme::WARNING, QStringLiteral("0"), "lbl_bajo_stock");
    return row;
}

QWidget* InventoryModule::build_toolbar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName("barra_herramientas");
    Theme::set_role(bar, StyleRole::inset);
    bar->setFixedHeight(TOOLBAR_HEIGHT);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(15, 0, 15, 0);
    layout->setSpacing(10);
    layout->addWidget(make_icon_label(bar, icon_factory_, QStringLiteral("search"), 20,
                                      theme_color(Theme::TEXT_SECONDARY)));
    const QString hint = QStringLiteral("Buscar por nombre, código...");
    entry_buscar_ = make_entry(bar, "entry_buscar", hint);
    entry_buscar_->setPlaceholderText(hint);
    entry_buscar_->setMaximumWidth(420);
    // The window gives the screen's focus to the search.
    setFocusProxy(entry_buscar_);
    entry_buscar_->installEventFilter(this);
    layout->addWidget(entry_buscar_, 1);
    // The search box takes the free width up to its 420 pixel limit; beyond that this spacer takes
    // the rest and keeps the buttons on the right.
    layout->addStretch(0);

    btn_etiquetas_ = Theme::make_button(bar, {.text = QStringLiteral("Etiquetas"),
                                              .role = StyleRole::primary_button,
                                              .object_name = "btn_etiquetas",
                                              .height = BUTTON_HEIGHT});
    set_button_icon(btn_etiquetas_, icon_factory_, QStringLiteral("barcode"), 18);
    // Nothing is selected at the start. update_delete_button later switches this button and the
    // delete button together.
    btn_etiquetas_->setEnabled(false);
    connect(btn_etiquetas_, &QPushButton::clicked, this, &InventoryModule::open_labels_window);
    layout->addWidget(btn_etiquetas_);

    btn_eliminar_ = Theme::make_button(bar, {.text = QString(),
                                             .role = StyleRole::danger_button,
                                             .object_name = "btn_eliminar_productos",
                                             .width = BUTTON_HEIGHT,
                                             .height = BUTTON_HEIGHT,
                                             .compact = true});
    set_button_icon(btn_eliminar_, icon_factory_, QStringLiteral("trash-2"), 18);
    const QString delete_text = QStringLiteral("Eliminar productos seleccionados");
    btn_eliminar_->setAccessibleName(delete_text);
    btn_eliminar_->setToolTip(delete_text);
    btn_eliminar_->setEnabled(false);
    connect(btn_eliminar_, &QPushButton::clicked, this, &InventoryModule::delete_selected_products);
    layout->addWidget(btn_eliminar_);

    auto* nuevo = Theme::make_button(bar, {.text = QStringLiteral("Nuevo Producto"),
                                           .role = StyleRole::success_button,
                                           .object_name = "btn_nuevo_producto",
                                           .height = BUTTON_HEIGHT});
    set_button_icon(nuevo, icon_factory_, QStringLiteral("plus"), 18);
    connect(nuevo, &QPushButton::clicked, this, [this] { open_product_window(std::nullopt); });
    layout->addWidget(nuevo);
    return bar;
}

// Filtering waits for the key release because the entry changes its text on the press, so the new
// text is already there. Events go on to the base class and are not swallowed. After a rebuild
// category_list_ points to the new list, so late events of the old one match nothing here.
bool InventoryModule::eventFilter(QObject* watched, QEvent* event) {
    if (watched == entry_buscar_ && event->type() == QEvent::KeyRelease) filter_products();
    if (watched == main_panel_ && event->type() == QEvent::Resize) place_empty_state();
    if (watched == category_list_ && event->type() == QEvent::Resize) fit_category_names();
    return QWidget::eventFilter(watched, event);
}

void InventoryModule::load_categories() {
    try {
        categories_ = db_.get_categories();
    } catch (const std::exception& e) {
        db_.logger()->error("Error cargando categorías: {}", e.what());
        // A failed read leaves an empty list instead of an outdated one. The panel is still
        // rebuilt and then offers only "Todas las Categorías".
        categories_.clear();
    }
    rebuild_category_list();
}

void InventoryModule::rebuild_category_list() {
    // The entry whose click led here may be among the old ones: detach them
    // now, delete them once the click is done.
    if (category_list_ != nullptr) {
        category_layout_->removeWidget(category_list_);
        category_list_->hide();
        category_list_->setParent(nullptr);
        // The old list has just lost its parent, so no other widget would free it.
        category_list_->deleteLater();
    }
    category_list_ = new QWidget(category_layout_->parentWidget());
    category_list_->setObjectName("entradas_categorias");
    auto* entries = new QVBoxLayout(category_list_);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(4);

    auto* todas =
        Theme::make_button(category_list_, {.text = QStringLiteral("Todas las Categorías"),
                                            .role = StyleRole::nav_button,
                                            .object_name = "cat_todas",
                                            .bold = !filter_.has_value(),
                                            .height = CATEGORY_HEIGHT});
    todas->setProperty(FULL_NAME, todas->text());
    connect(todas, &QPushButton::clicked, this, [this] { set_category_filter(std::nullopt); });
    entries->addWidget(todas);

    for (const CategoryRow& c : categories_) {
        // The filter is a name, not an id. If it matches no category in the list, no entry is
        // marked as current.
        const bool active = filter_ && *filter_ == c.categoria_nombre;
        const QString id = QString::number(c.categoria_id);
        auto* line = new QHBoxLayout();
        line->setSpacing(EDIT_GAP);
        auto* entry = Theme::make_button(
            category_list_, {.text = qs(c.categoria_nombre),
                             .role = active ? StyleRole::current_nav_button : StyleRole::nav_button,
                             .bold = false,
                             .height = CATEGORY_HEIGHT});
        entry->setObjectName(QStringLiteral("cat_") + id);
        entry->setProperty(FULL_NAME, entry->text());
        entry->setProperty("beside_edit", !active);
        entry->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The name is copied into the lambda because categories_ is replaced by the next load,
        // which would leave a reference to `c` dangling.
        connect(entry, &QPushButton::clicked, this,
                [this, name = c.categoria_nombre] { set_category_filter(name); });
        line->addWidget(entry, 1);
        // The current category gets no "✎", so its name may use the full line. It also means that,
        // from this panel, the category being filtered on cannot be renamed under a filter that
        // matches by name; another entry has to be chosen first.
        if (!active) {
            auto* edit = Theme::make_button(category_list_, {.text = QStringLiteral("✎"),
                                                             .role = StyleRole::muted_flat_button,
                                                             .bold = false,
                                                             .width = EDIT_WIDTH,
                                                             .height = CATEGORY_HEIGHT});
            edit->setObjectName(QStringLiteral("cat_edit_") + id);
            const QString tip = QStringLiteral("Editar categoría ") + qs(c.categoria_nombre);
            edit->setAccessibleName(tip);
            edit->setToolTip(tip);
            connect(edit, &QPushButton::clicked, this, [this, c] { open_category_window(c); });
            line->addWidget(edit);
        }
        entries->addLayout(line);
    }
    entries->addStretch(1);
    category_layout_->addWidget(category_list_);
    // Each rebuild makes a new widget, so the filter must be installed again or later width
    // changes would not rewrap the names.
    category_list_->installEventFilter(this);
    category_list_->show();
    // The new list may not have its final width yet; the resize that brings it runs this fit
    // again.
    fit_category_names();
}

// Wraps each name to the room its button has and makes the button taller to match. The result
// follows from the list's width, the fonts and the stored names, so running it repeatedly is
// harmless.
void InventoryModule::fit_category_names() {
    const int room = category_list_->width();
    for (QPushButton* entry : category_list_->findChildren<QPushButton*>()) {
        const QString name = entry->property(FULL_NAME).toString();
        if (name.isEmpty()) continue;
        const QFontMetrics metrics(entry->font());
        // The full name goes back in before measuring. An earlier pass may have left line breaks
        // in the text, and the padding below would then be computed from a narrower size hint.
        entry->setText(name);
        // What the button needs beyond its text. With a list 200 wide and a padding of 20, a name
        // beside a "✎" gets 200 - 20 - 34 = 146 pixels, and one without gets 180.
        const int padding = entry->sizeHint().width() - metrics.horizontalAdvance(name);
        const int width =
            room - padding - (entry->property("beside_edit").toBool() ? EDIT_WIDTH + EDIT_GAP : 0);
        const QString lines = wrapped_text(name, metrics, width);
        entry->setText(lines);
        // One line keeps the basic 36 pixels and each line break adds one line spacing: three
        // lines at a spacing of 17 give 36 + 2 * 17 = 70.
        entry->setFixedHeight(CATEGORY_HEIGHT + static_cast<int>(lines.count(QLatin1Char('\n'))) *
                                                    metrics.lineSpacing());
    }
}

void InventoryModule::set_category_filter(std::optional<std::string> name) {
    // Stored first, because both the rebuilt panel and the product filter read filter_. The
    // products are narrowed from the loaded list, without a new read.
    filter_ = std::move(name);
    rebuild_category_list();
    filter_products();
}

// Numbers each request so that only the latest one is shown. If loads 4 and 5 overlap, awaited_ is
// 5 and answer 4 is dropped, whether it comes before or after 5. Counting starts at 1, which
// leaves 0 free to mean that nothing is awaited.
void InventoryModule::load_products() {
    const std::uint64_t request = ++requested_;
    awaited_ = request;
    // The background lambda captures this reference and not `this`, so it touches no member of the
    // screen from another thread. The database must outlive the read.
    DatabaseManager& db = db_;
    run_then<std::shared_ptr<Loaded>>(
        this,
        [&db] {
            // Off the GUI thread: lowering 100,000 names for the search is not free.
            auto loaded = std::make_shared<Loaded>();
            loaded->list = InventoryList::build(db.get_products());
            loaded->totals = db.get_inventory_totals();
            return loaded;
        },
        [this, request](const Outcome<std::shared_ptr<Loaded>>& outcome) {
            take_answer(request, outcome);
        });
}

void InventoryModule::take_answer(std::uint64_t request,
                                  const Outcome<std::shared_ptr<Loaded>>& outcome) {
    if (request != awaited_) return;  // a newer load is on its way
    // Cleared for failures too, so loading() does not stay true. A failed load leaves the previous
    // list and figures on the screen, and products_loaded is still emitted.
    awaited_ = 0;
    if (!outcome.value) {
        db_.logger()->error("Error cargando productos: {}", outcome.error);
        Dialogs::instance().error(
            this, QStringLiteral("Error"),
            QStringLiteral("No se pudieron cargar los productos. Verifique "
                           "la conexión con el servidor e intente de nuevo."));
    } else {
        // The outcome is const, but the shared pointer in it leads to a Loaded that can be
        // changed, which is what allows the list to be moved out.
        Loaded& loaded = **outcome.value;
        // Must be set before show_filter_result, which does nothing until a list has arrived. From
        // then on an empty table means that nothing matches.
        has_list_ = true;
        model_->set_list(std::move(loaded.list));
        show_filter_result();
        show_totals(loaded.totals);
    }
    emit products_loaded();
}

// Called only when a load arrives, so searching or choosing a category leaves the figures as they
// are.
void InventoryModule::show_totals(const InventoryTotals& totals) {
    lbl_total_->setText(QString::number(totals.total_items));
    lbl_valor_->setText(qs(format_currency(totals.inventory_value)));
    lbl_bajo_->setText(QString::number(totals.low_stock_count));
}

std::string InventoryModule::search_term() const {
    // Folded as the terminal folds (case and accents aside), never trimmed:
    // a trailing blank narrows the match.
    return fold_search_key(us(entry_buscar_->text()));
}

void InventoryModule::filter_products() {
    model_->apply_filter(search_term(), filter_);
    show_filter_result();
}

// Removes the old placeholder first and builds a new one only if the table is empty, so its text
// names the current search and category.
void InventoryModule::show_filter_result() {
    if (empty_state_ != nullptr) {
        delete empty_state_;  // holds no control that could have led here
        empty_state_ = nullptr;
    }
    // Before the first list arrives nothing has been searched yet.
    if (!has_list_ || model_->rowCount() > 0) return;
    const QString category = filter_ ? qs(*filter_) : QStringLiteral("todas las categorías");
    // Both values go into a single arg call, so a "%2" typed in the search box is shown as typed
    // and not replaced by the category.
    empty_state_ = new EmptyState(
        main_panel_, QStringLiteral("No se encontraron productos"),
        QStringLiteral("No hay coidencias para '%1' en %2").arg(qs(search_term()), category));
    place_empty_state();
    empty_state_->show();
    empty_state_->raise();
}

// Does nothing without a placeholder, so the resize handler can call it freely. In a panel of 800
// by 600 with a placeholder 120 high, the width is 520, the left edge (800 - 520) / 2 = 140 and
// the top 360 - 60 = 300. A panel 400 wide gives 360, and the width does not go below 100.
void InventoryModule::place_empty_state() {
    if (empty_state_ == nullptr) return;
    const int width = std::min(EMPTY_STATE_WIDTH, main_panel_->width() - 40);
    empty_state_->setFixedWidth(std::max(width, 100));
    // The subtitle wraps: its height depends on the width given.
    const int for_width = empty_state_->heightForWidth(empty_state_->width());
    const int height = std::max(for_width, empty_state_->sizeHint().height());
    // Centred across the panel, its middle at 60 % of the panel's height.
    empty_state_->setGeometry((main_panel_->width() - empty_state_->width()) / 2,
                              main_panel_->height() * 6 / 10 - height / 2, empty_state_->width(),
                              height);
}

void InventoryModule::update_delete_button() {
    const bool any = !selected_rows(table_).empty();
    btn_eliminar_->setEnabled(any);
    btn_etiquetas_->setEnabled(any);
}

LabelsDialog* InventoryModule::open_labels_window() {
    const std::vector<int> rows = selected_rows(table_);
    if (rows.empty()) return nullptr;
    Rate tasa;
    try {
        // Read once before the loop, so the labels of one window share the same rate. If the read
        // fails, no window opens.
        tasa = db_.get_tasa_dolar();
    } catch (const std::exception& e) {
        db_.logger()->error("Tasa no disponible para las etiquetas: {}", e.what());
        Dialogs::instance().error(this, QStringLiteral("Error"),
                                  QStringLiteral("No se pudo leer la tasa del dólar para el "
                                                 "precio en Bs; intente de nuevo."));
        return nullptr;
    }
    std::vector<LabelData> products;
    for (int row : rows) {
        const ProductRow& p = model_->product(row);
        products.push_back({p.nombre, p.precio_venta, tasa, p.codigo});
    }
    auto* dialog = new LabelsDialog(window(), std::move(products));
    dialog->open();
    return dialog;
}

std::vector<std::int64_t> InventoryModule::selected_ids() const {
    std::vector<std::int64_t> ids;
    // Turns table rows into product ids, which still name the same products after the list is
    // filtered or loaded again.
    for (int row : selected_rows(table_)) ids.push_back(model_->product(row).id);
    return ids;
}

ProductDialog* InventoryModule::edit_selected_product() {
    const std::vector<int> rows = selected_rows(table_);
    if (rows.empty()) return nullptr;
    // Looks the product up by id and returns no window if it is not found. The row is then copied
    // into the window's argument, so a reload does not change it under the open form.
    const ProductRow* product = model_->find(model_->product(rows.front()).id);
    if (product == nullptr) return nullptr;
    return open_product_window(*product);
}

void InventoryModule::delete_selected_products() {
    // The ids are taken before the question is asked: a load that lands while it is open could
    // change which product a row holds.
    const std::vector<std::int64_t> ids = selected_ids();
    if (ids.empty()) return;
    const int n = static_cast<int>(ids.size());
    if (!Dialogs::instance().ask_yes_no(this, QStringLiteral("Confirmar"),
                                        QStringLiteral("Eliminar %1 productos?").arg(n)))
        return;
    const BatchOutcome outcome =
        delete_each(ids, [this](std::int64_t id) { return db_.delete_product(id); });
    // The deleted rows stay visible until the new list arrives. Clearing the selection also
    // disables the delete button, so the same products are not sent for deletion again in the
    // meantime.
    table_->clearSelection();
    load_products();
    // The store confirms each deletion; the ones it did not are reported.
    if (!outcome.failed.empty()) {
        db_.logger()->error("Error eliminando productos: {}", outcome.first_error);
        // The products that were deleted stay deleted: with 3 failures out of 10, the message says
        // 3 de 10 and quotes the first error only. That text is inserted last, so a percent sign
        // in it is not taken for a placeholder.
        Dialogs::instance().error(this, QStringLiteral("Error"),
                                  QStringLiteral("No se pudieron eliminar %1 de %2 productos.\n%3")
                                      .arg(static_cast<int>(outcome.failed.size()))
                                      .arg(n)
                                      .arg(qs(outcome.first_error)));
    }
}

// Used for new and existing products alike. The table is read again only when the window emits
// saved; closing it without saving changes nothing here.
ProductDialog* InventoryModule::open_product_window(std::optional<ProductRow> product) {
    auto* window = new ProductDialog(this, db_, std::move(product));
    connect(window, &ProductDialog::saved, this, &InventoryModule::load_products);
    window->open();
    window->activateWindow();
    return window;
}

InventoryCategoryDialog* InventoryModule::open_category_window(
    std::optional<CategoryRow> category) {
    auto* window = new InventoryCategoryDialog(this, db_, std::move(category));
    connect(window, &InventoryCategoryDialog::saved, this, &InventoryModule::after_category_saved);
    connect(window, &InventoryCategoryDialog::deleted, this,
            &InventoryModule::after_category_deleted);
    // open() returns at once and the window reports back through the signals connected above, so
    // they must be connected before the user can act.
    window->open();
    window->activateWindow();
    return window;
}

// The filter is kept. The products are read again as well, because they are filtered by category
// name and a rename changes those names. The message does not wait for that read.
void InventoryModule::after_category_saved() {
    load_categories();
    load_products();
    show_toast(this, QStringLiteral("Cambios guardados con éxito"), QStringLiteral("success"));
}

void InventoryModule::after_category_deleted() {
    // Dropped before the panel is rebuilt, so "Todas las Categorías" appears as the current entry.
    // This applies to a filter on another category too.
    filter_.reset();
    load_categories();
    // Shows the loaded products without the filter at once, instead of leaving the narrowed table
    // up until the new read arrives.
    filter_products();
    load_products();
    show_toast(this, QStringLiteral("Categoría eliminada"), QStringLiteral("warning"));
}

}  // namespace pos
