/*
 * Runs the bakery screen: a product is chosen, its recipe lines edited, a price derived from cost
 * and margin, and production started. Choosing a product or a saved recipe ends in set_producto,
 * which fills producto_ and the line model; line edits change the same model, and both paths
 * refresh the figures through render_receta. Saving, pricing and producing need producto_ and go
 * through the DatabaseManager. Saving sends the lines on screen and pricing uses their exact cost,
 * while production sends only the product's id and a quantity. The pickers open without blocking
 * and answer through signals.
 */
#include "modules/bakery/bakery_module.h"

#include <exception>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <spdlog/spdlog.h>

#include "core/base/constants.h"
#include "core/database_manager.h"
#include "modules/bakery/cell_button_delegate.h"
#include "modules/bakery/ingredient_quantity_dialog.h"
#include "modules/bakery/product_picker_dialog.h"
#include "modules/bakery/recipe_table_model.h"
#include "modules/bakery/saved_recipes_dialog.h"
#include "ui/background_wait.h"
#include "ui/dialogs.h"
#include "ui/form_widgets.h"
#include "ui/number_entry.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {
namespace {

QString money_text(Money m) { return qs(format_currency(m)); }

constexpr const char* MSG_SIN_PRODUCTO_FINAL = "Seleccione primero el producto final.";
constexpr const char* MSG_INSUMO_ES_PRODUCTO =
    "El producto final no puede ser ingrediente de su propia receta.";

// The parent is the window the message belongs to: callers pass the picker instead of the module
// when the picker is the window the user is working in.
void warn(QWidget* parent, const QString& text) {
    Dialogs::instance().warning(parent, QStringLiteral("Atención"), text);
}
void fail(QWidget* parent, const QString& text) {
    Dialogs::instance().error(parent, QStringLiteral("Error"), text);
}

// A caption over a centred entry of 150 pixels.
QLineEdit* add_field(QWidget* parent, QVBoxLayout* layout, const QString& caption, const char* name,
                     const QString& text) {
    layout->addWidget(make_label(parent, caption, StyleRole::text_label, 12), 0, Qt::AlignHCenter);
    QLineEdit* entry = make_entry(parent, name, caption, text, 150, true);
    layout->addWidget(entry, 0, Qt::AlignHCenter);
    return entry;
}

// The product as the product list gives it, from the record of
// get_product_by_id (the category name is not needed here).
ProductRow product_from_record(const RowRecord& r) {
    // The values are given by position, so their order must follow the fields of ProductRow; a
    // field inserted there shifts the ones after it. The closing nullopt stands for the category.
    return ProductRow{r.at("id").to_int(),
                      r.at("codigo").to_string(),
                      r.at("nombre").to_string(),
                      r.at("precio_compra").to_money(),
                      r.at("precio_venta").to_money(),
                      r.at("stock").to_quantity(),
                      r.at("unidad").to_string(),
                      std::nullopt};
}

// Reduces each line to its ingredient id and quantity, in table order. Name, unit and purchase
// price stay behind, so the prices on screen are not part of what guardar_receta sends.
std::vector<RowRecord> lines_for_store(const std::vector<RecetaIngrediente>& lines) {
    std::vector<RowRecord> out;
    out.reserve(lines.size());
    for (const RecetaIngrediente& l : lines)
        out.push_back(RowRecord(
            {{"id", Value(static_cast<long long>(l.insumo_id))}, {"cantidad", Value(l.cantidad)}}));
    return out;
}

}  // namespace

// The widgets must exist before the first render_receta, which reads the line model and the margin
// entry and writes the cost and suggestion labels. With no lines yet, it fills the cost label that
// build_pricing_card left blank.
BakeryModule::BakeryModule(QWidget* parent, DatabaseManager& db) : QWidget(parent), db_(db) {
    setObjectName(QStringLiteral("bakery_module"));
    build_ui();
    render_receta();
}

// Both windows are held in QPointers, which turn null by themselves once the dialog is destroyed,
// so no code here has to reset them.
ProductPickerDialog* BakeryModule::picker() const { return picker_; }
SavedRecipesDialog* BakeryModule::saved_recipes() const { return saved_; }

void BakeryModule::build_ui() {
    // A QWidget subclass does not paint a stylesheet background unless this attribute is set;
    // without it the page role's background would not show.
    setAttribute(Qt::WA_StyledBackground, true);
    Theme::set_role(this, StyleRole::page);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 15, 20, 20);
    root->setSpacing(15);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("bakery_header"));
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Módulo de Panadería y Producción"), header);
    title->setObjectName(QStringLiteral("lbl_titulo_panaderia"));
    hl->addWidget(title);
    hl->addStretch(1);
    Theme::apply_header_style(header);
    root->addWidget(header);

    auto* body = new QHBoxLayout;
    body->setSpacing(20);
    // The stretch factors 2 and 1 give the recipe card about two thirds of the spare width and the
    // pricing card one third.
    body->addWidget(build_recipe_card(), 2);
    body->addWidget(build_pricing_card(), 1);
    root->addLayout(body, 1);
}

QWidget* BakeryModule::build_recipe_card() {
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("card_escandallo"));
    Theme::set_role(card, StyleRole::card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(make_label(card, QStringLiteral("Escandallo / Estructura de Costos"),
                                 StyleRole::primary_label, 16, true, "lbl_escandallo"));

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(
        make_label(card, QStringLiteral("Producto a Producir:"), StyleRole::secondary_label, 12));
    btn_producto_ =
        Theme::make_button(card, {.text = QStringLiteral("Seleccionar Producto Final..."),
                                  .role = StyleRole::secondary_button,
                                  .object_name = "btn_producto",
                                  .height = 36});
    btn_producto_->setMinimumWidth(220);
    // A recipe starts with the product it makes: the window's focus goes here.
    setFocusProxy(btn_producto_);
    row->addWidget(btn_producto_);
    row->addStretch(1);
    QPushButton* saved = Theme::make_button(card, {.text = QStringLiteral("📂 Recetas Guardadas"),
                                                   .role = StyleRole::info_button,
                                                   .object_name = "btn_recetas_guardadas",
                                                   .font_size = 11,
                                                   .height = 36,
                                                   .compact = true});
    row->addWidget(saved);
    layout->addLayout(row);

    lines_ = new RecipeTableModel(this);
    table_ = new QTableView(card);
    table_->setObjectName(QStringLiteral("tabla_receta"));
    table_->setAccessibleName(QStringLiteral("Escandallo / Estructura de Costos"));
    table_->setModel(lines_);
    Theme::configure_table(table_);
    table_->verticalHeader()->hide();
    // Nothing in the table can be selected or edited in place; a line is changed only by removing
    // it through the delegate below or appending another.
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse moves are tracked without a pressed button because the remove button takes its colour
    // from the hover state.
    table_->setMouseTracking(true);
    table_->setShowGrid(false);
    table_->setWordWrap(false);
    for (int c = 0; c < RecipeTableModel::COLUMN_COUNT; ++c)
        table_->setColumnWidth(c, RecipeTableModel::column_width(c));
    // The name takes what room is left; the "✕" keeps its small column.
    table_->horizontalHeader()->setSectionResizeMode(RecipeTableModel::INGREDIENTE,
                                                     QHeaderView::Stretch);
    // A view does not take ownership of a column delegate, so the table is made its parent here
    // and deletes it.
    auto* remove =
        new CellButtonDelegate({Theme::DANGER, Theme::DANGER_HOVER, QSize(28, 28)}, table_);
    table_->setItemDelegateForColumn(RecipeTableModel::QUITAR, remove);
    layout->addWidget(table_, 1);

    QPushButton* add = Theme::make_button(card, {.text = QStringLiteral("+ Agregar Ingrediente"),
                                                 .role = StyleRole::success_button,
                                                 .object_name = "btn_agregar_ingrediente",
                                                 .height = 40});
    layout->addWidget(add);

    connect(btn_producto_, &QPushButton::clicked, this, &BakeryModule::seleccionar_producto_final);
    connect(saved, &QPushButton::clicked, this, &BakeryModule::abrir_recetas_guardadas);
    connect(add, &QPushButton::clicked, this, &BakeryModule::agregar_ingrediente);
    // The view shows lines_ directly, with no sorting or filtering model between, so the clicked
    // index's row is also the row to remove from the recipe.
    connect(remove, &CellButtonDelegate::clicked, this,
            [this](const QModelIndex& i) { quitar_linea(i.row()); });
    return card;
}

QWidget* BakeryModule::build_pricing_card() {
    auto* scroll = new NativeScrollableFrame(this, QLatin1String(Theme::BG_PRIMARY));
    scroll->setObjectName(QStringLiteral("scroll_analisis"));
    // The content goes into scroll->inner, the part that scrolls, and not into the frame itself.
    auto* outer = new QVBoxLayout(scroll->inner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QWidget(scroll->inner);
    card->setObjectName(QStringLiteral("card_analisis"));
    Theme::set_role(card, StyleRole::card);
    outer->addWidget(card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);

    layout->addWidget(make_label(card, QStringLiteral("Análisis de Precios"),
                                 StyleRole::warning_label, 16, true, "lbl_analisis"),
                      0, Qt::AlignHCenter);
    lbl_costo_ = make_label(card, QString(), StyleRole::text_label, 18, true, "lbl_costo");
    layout->addWidget(lbl_costo_, 0, Qt::AlignHCenter);
    entry_margen_ = add_field(card, layout, QStringLiteral("Margen de Ganancia (%):"),
                              "entry_margen", QStringLiteral("30"));
    lbl_sugerido_ = make_label(card, QStringLiteral("Precio Sugerido: $ 0.00"),
                               StyleRole::muted_label, 15, false, "lbl_sugerido");
    layout->addWidget(lbl_sugerido_, 0, Qt::AlignHCenter);
    lbl_precio_actual_ =
        make_label(card, QString(), StyleRole::primary_label, 15, true, "lbl_precio_actual");
    layout->addWidget(lbl_precio_actual_, 0, Qt::AlignHCenter);
    // Starts the label at a zero price until a product is chosen. The call has to follow the
    // creation of lbl_precio_actual_, which it writes to without a null check.
    show_sale_price(Money{});
    layout->addSpacing(6);

    struct Action {
        const char* text;
        StyleRole role;
        const char* name;
        int height;
        void (BakeryModule::*handler)();
    };
    // Adds the button at the current end of the layout, so the order of the calls, mixed with the
    // other widgets, is the order on screen. The handler is a member function pointer, which lets
    // one connect serve all three actions.
    const auto add_action = [&](const Action& a) {
        QPushButton* b = Theme::make_button(card, {.text = QString::fromUtf8(a.text),
                                                   .role = a.role,
                                                   .object_name = a.name,
                                                   .height = a.height});
        layout->addWidget(b);
        connect(b, &QPushButton::clicked, this, a.handler);
    };
    add_action({"Guardar Receta", StyleRole::primary_button, "btn_guardar_receta", 45,
                &BakeryModule::guardar_receta});
    add_action({"Actualizar Precio de Venta", StyleRole::info_button, "btn_actualizar_precio", 45,
                &BakeryModule::actualizar_precio_venta});

    layout->addSpacing(10);
    layout->addWidget(make_label(card, QStringLiteral("--- ORDEN DE PRODUCCIÓN ---"),
                                 StyleRole::muted_label, 10, true, "lbl_orden_produccion"),
                      0, Qt::AlignHCenter);
    entry_cantidad_ = add_field(card, layout, QStringLiteral("Cantidad a Producir:"),
                                "entry_cantidad_producir", QStringLiteral("1"));
    add_action({"EJECUTAR PRODUCCIÓN", StyleRole::danger_button, "btn_ejecutar_produccion", 55,
                &BakeryModule::ejecutar_produccion});
    layout->addStretch(1);

    // textEdited fires for the user's typing but not for setText, so filling the entry from code
    // would not refresh the suggested price.
    connect(entry_margen_, &QLineEdit::textEdited, this, &BakeryModule::on_margin_edited);
    return scroll;
}

// --- figures ----------------------------------------------------------------

void BakeryModule::render_receta() {
    // The table shows each line rounded to cents; so does the cost under it.
    show_figures(ExactAmount::of(BakeryRepository::costo_produccion(lines_->rows())));
}

void BakeryModule::on_margin_edited() {
    // Recomputes from the exact cost, the same basis actualizar_precio_venta uses, where
    // render_receta works from the table's rounded lines. When no exact cost can be given, both
    // labels keep their text.
    if (const auto costo = BakeryRepository::costo_exacto(lines_->rows())) show_figures(*costo);
}

void BakeryModule::show_figures(ExactAmount costo) {
    // The cost label is written before the margin is looked at, so it is current even while the
    // margin entry is half typed. Only the label is rounded to money; the price below is computed
    // from the unrounded cost.
    lbl_costo_->setText(
        QStringLiteral("Costo de Producción: %1").arg(money_text(costo.to_money())));
    // A margin that is no number leaves the last suggestion standing.
    const auto margen = quantity_so_far(entry_margen_);
    if (!margen) return;
    // A margin that yields no price also leaves the previous suggestion in place, without a
    // message, since this runs on every keystroke. The message comes from actualizar_precio_venta.
    if (const auto precio = BakeryRepository::precio_con_margen(costo, *margen))
        lbl_sugerido_->setText(QStringLiteral("Precio Sugerido: %1").arg(money_text(*precio)));
}

void BakeryModule::show_sale_price(Money precio) {
    lbl_precio_actual_->setText(
        QStringLiteral("Precio de Venta Actual: %1").arg(money_text(precio)));
}

// --- the finished product and its lines --------------------------------------

std::optional<std::vector<ProductRow>> BakeryModule::read_products() {
    // A large catalogue takes a moment: the window paints meanwhile.
    QPointer<BakeryModule> alive(this);
    // The background work goes through this local reference and not through db_, because the
    // module, and db_ with it, may be destroyed during the wait.
    DatabaseManager& db = db_;
    std::vector<ProductRow> products;
    try {
        wait_in_background([&] { products = db.get_products(); });
        // This check must come before any use of a member, here and in the catch block. A module
        // destroyed during the wait returns nothing and shows no message.
        if (!alive) return std::nullopt;
        return products;
    } catch (const std::exception& e) {
        if (!alive) return std::nullopt;
        db_.logger()->error("Error cargando productos: {}", e.what());
        fail(this, QStringLiteral("No se pudieron cargar los productos: %1").arg(e.what()));
        return std::nullopt;
    }
}

void BakeryModule::open_picker(ProductPickerDialog::Options options,
                               void (BakeryModule::*on_chosen)(const ProductRow&)) {
    auto products = read_products();
    // An empty optional can mean a failed load, already reported, or that this module no longer
    // exists. Returning at once without touching a member is right for both; an empty catalogue is
    // a value and still opens the picker.
    if (!products) return;
    picker_ = new ProductPickerDialog(this, std::move(*products), std::move(options));
    // The caller's handler receives the chosen row and is also responsible for closing the picker,
    // which lets a handler refuse the choice and leave the list open.
    connect(picker_, &ProductPickerDialog::chosen, this, on_chosen);
    picker_->open();
}

void BakeryModule::seleccionar_producto_final() {
    open_picker({"selector_producto", QStringLiteral("Seleccionar Producto Final"), QSize(500, 500),
                 QStringLiteral("Selección de Producto Base"), QStringLiteral("Buscar producto..."),
                 [](const ProductRow& p) {
                     // The final product is listed with its sale price, while the ingredient
                     // picker shows the purchase price, the figure that enters the recipe's cost.
                     return QStringLiteral("%1 (%2) - PV: %3")
                         .arg(qs(p.nombre), qs(p.unidad), money_text(p.precio_venta));
                 }},
                &BakeryModule::choose_producto_final);
}

void BakeryModule::choose_producto_final(const ProductRow& producto) {
    // set_producto copies the row into producto_ before the picker closes, so the reference is not
    // read after the dialog that sent it may be gone.
    set_producto(producto);
    if (picker_) picker_->close();
}

void BakeryModule::set_producto(const ProductRow& producto) {
    producto_ = producto;
    btn_producto_->setText(qs(producto.nombre));
    Theme::set_role(btn_producto_, StyleRole::success_button);
    show_sale_price(producto.precio_venta);
    // Starts empty and stays so if the load throws. The table is then cleared, and the previous
    // product's lines do not remain under the new product's name.
    std::vector<RecetaIngrediente> lines;
    try {
        lines = db_.get_receta(producto.id);
    } catch (const std::exception& e) {
        db_.logger()->error("Error cargando receta: {}", e.what());
        fail(this, QStringLiteral("No se pudo cargar la receta: %1").arg(e.what()));
    }
    lines_->set_rows(std::move(lines));
    render_receta();
}

void BakeryModule::agregar_ingrediente() {
    // The product must be known first, because open_ingredient_quantity compares each chosen
    // ingredient with it.
    if (!producto_) {
        warn(this, QString::fromUtf8(MSG_SIN_PRODUCTO_FINAL));
        return;
    }
    open_picker({"selector_insumo", QStringLiteral("Agregar Insumo"), QSize(500, 550),
                 QStringLiteral("Selección de Ingrediente"),
                 QStringLiteral("Buscar insumo (Harina, Azúcar, etc)..."),
                 [](const ProductRow& p) {
                     return QStringLiteral("%1 (%2) - Costo: %3")
                         .arg(qs(p.nombre), qs(p.unidad), money_text(p.precio_compra));
                 }},
                &BakeryModule::open_ingredient_quantity);
}

void BakeryModule::open_ingredient_quantity(const ProductRow& insumo) {
    // Compares ids, not names. After the warning the picker is still open, so another ingredient
    // can be chosen straight away.
    if (producto_ && insumo.id == producto_->id) {
        warn(picker_, QString::fromUtf8(MSG_INSUMO_ES_PRODUCTO));
        return;
    }
    // Keeps hold of the picker this quantity window belongs to. If picker_ has moved on to a newer
    // dialog when the quantity arrives, that one is not closed by mistake.
    QPointer<ProductPickerDialog> picker = picker_;
    auto* dialog = new IngredientQuantityDialog(picker, insumo);
    // The ingredient is captured by value because the reference ends with this call, while the
    // quantity arrives later, after open() has returned.
    connect(dialog, &IngredientQuantityDialog::chosen, this, [this, insumo, picker](Quantity q) {
        agregar_linea(insumo, q);
        if (picker) picker->close();
    });
    dialog->open();
}

void BakeryModule::agregar_linea(const ProductRow& insumo, Quantity cantidad) {
    // The purchase price is copied into the line, so the cost uses the price from when the
    // ingredient was picked. The check that a product is not its own ingredient is made in
    // open_ingredient_quantity; a direct caller has to make it first.
    lines_->append(
        RecetaIngrediente{insumo.id, insumo.nombre, cantidad, insumo.precio_compra, insumo.unidad});
    render_receta();
}

void BakeryModule::quitar_linea(int row) {
    lines_->remove(row);
    render_receta();
}

// --- the store ----------------------------------------------------------------

void BakeryModule::guardar_receta() {
    if (!producto_) return;
    // An empty recipe is refused here, so removing every line and saving does not clear the stored
    // recipe.
    if (lines_->rows().empty()) {
        warn(this, QStringLiteral("Agregue al menos un ingrediente antes de guardar la receta."));
        return;
    }
    const Result r =
        db_.save_receta(producto_->id, producto_->nombre, lines_for_store(lines_->rows()));
    if (r.ok)
        Dialogs::instance().info(this, QStringLiteral("Éxito"), qs(r.message));
    else
        fail(this, qs(r.message));
}

// Puts up to two questions, each only when its limit is undercut, and the first "no" ends the
// sequence. With a price of 8.00, a cost of 10.00 and a stored purchase price of 9.00 both are
// asked; at 9.50 only the first. It needs producto_ set, and an exception from the store is left
// to the caller's catch.
bool BakeryModule::confirm_price(Money precio, ExactAmount costo) {
    Dialogs& dialogs = Dialogs::instance();
    if (ExactAmount::of(precio) < costo &&
        !dialogs.ask_yes_no(
            this, QStringLiteral("Confirmar"),
            QStringLiteral("El precio de venta calculado (%1) es INFERIOR al costo de producción "
                           "(%2).\n\n¿Está seguro de que desea vender a pérdida?")
                .arg(money_text(precio), money_text(costo.to_money()))))
        return false;
    // The purchase price as stored now, not as it was when the product was chosen.
    const auto record = db_.get_product_by_id(producto_->id);
    // Without a stored record there is no purchase price to compare with, so the second question
    // is skipped and the update goes ahead to the store, whose Result decides.
    if (!record) return true;
    const Money compra = record->at("precio_compra").to_money();
    // A purchase price of zero raises no question, and a price equal to the purchase price passes
    // too.
    if (compra > Money{} && precio < compra &&
        !dialogs.ask_yes_no(this, QStringLiteral("Alerta de Margen"),
                            QStringLiteral("El nuevo precio (%1) es menor al precio de compra base "
                                           "(%2).\n\n¿Desea continuar con esta actualización?")
                                .arg(money_text(precio), money_text(compra))))
        return false;
    return true;
}

void BakeryModule::actualizar_precio_venta() {
    if (!producto_) {
        warn(this, QStringLiteral("Seleccione un producto primero."));
        return;
    }
    // A cost beyond any amount gives no price, as a margin too large does.
    const auto costo = BakeryRepository::costo_exacto(lines_->rows());
    // Only a known cost is tested here. A missing one falls through to the price step, where it
    // ends in the same message as a margin that gives no price.
    if (costo && *costo <= ExactAmount{}) {
        warn(this, QStringLiteral("El costo de producción debe ser mayor a 0. Agregue "
                                  "ingredientes a la receta."));
        return;
    }
    // Accepts any number, where the production quantity must be above zero; a price that ends up
    // under the cost is caught by the questions in confirm_price.
    const auto margen = read_quantity_entry(entry_margen_, NumberFloor::any);
    if (!margen) return;
    const auto precio = costo ? BakeryRepository::precio_con_margen(*costo, *margen) : std::nullopt;
    if (!precio) {
        fail(this, QStringLiteral("Margen de ganancia inválido."));
        return;
    }
    try {
        // Dereferencing costo is valid here because precio can only hold a value when costo did.
        if (!confirm_price(*precio, *costo)) return;
        const Result r = db_.update_selling_price(producto_->id, Value(*precio));
        if (!r.ok) {
            fail(this, QStringLiteral("No se pudo actualizar: %1").arg(qs(r.message)));
            return;
        }
        // The copy in memory follows only after the store accepted the price. After a refusal or
        // an exception, producto_ and the label still show the old one.
        producto_->precio_venta = *precio;
        show_sale_price(*precio);
        Dialogs::instance().info(this, QStringLiteral("Éxito"),
                                 QStringLiteral("Precio de venta actualizado correctamente."));
    } catch (const std::exception& e) {
        fail(this, QStringLiteral("Error inesperado: %1").arg(e.what()));
    }
}

void BakeryModule::ejecutar_produccion() {
    if (!producto_) return;
    // The quantity must be above zero and at most MAX_QUANTITY; otherwise nothing is sent to the
    // store.
    const auto cantidad =
        read_quantity_entry(entry_cantidad_, NumberFloor::above_zero, MAX_QUANTITY);
    if (!cantidad) return;
    // Production follows the recipe as stored, not the lines on the screen.
    const Result r = db_.producir_producto(producto_->id, Value(*cantidad));
    if (r.ok)
        Dialogs::instance().info(this, QStringLiteral("Producción Exitosa"), qs(r.message));
    else
        Dialogs::instance().error(this, QStringLiteral("Fallo en Producción"), qs(r.message));
}

// --- saved recipes --------------------------------------------------------------

void BakeryModule::abrir_recetas_guardadas() {
    saved_ = new SavedRecipesDialog(this, db_);
    connect(saved_, &SavedRecipesDialog::chosen, this, &BakeryModule::load_saved);
    saved_->open();
}

void BakeryModule::load_saved(const RecetaResumen& receta) {
    std::optional<RowRecord> record;
    try {
        record = db_.get_product_by_id(receta.producto_id);
    } catch (const std::exception& e) {
        db_.logger()->error("Error buscando producto: {}", e.what());
    }
    // Covers both a product that no longer exists and a lookup that threw. The user sees the same
    // message for either, and only the log tells them apart.
    if (!record) {
        fail(saved_, QStringLiteral("Producto original no encontrado."));
        return;
    }
    // The saved recipe serves only to find the product; its lines are read afresh by set_producto,
    // replacing whatever was on the screen.
    set_producto(product_from_record(*record));
    if (saved_) saved_->close();
}

}  // namespace pos
