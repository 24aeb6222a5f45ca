/*
 * Edits one product, new or existing, in a scrolling form and stores it through the database
 * manager. The constructor reads the categories, builds the controls from them and, for an
 * existing product, fills them in; that order matters because each step uses what the one before
 * created. guardar goes the other way: it reads the fields back into typed values, resolves the
 * category name to its id and calls the add or the update. Whether product_ holds a value decides
 * between the two modes throughout.
 */
#include "modules/inventory/product_dialog.h"

#include <exception>
#include <utility>

#include <spdlog/logger.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/form_fields.h"
#include "core/base/constants.h"
#include "core/database_manager.h"
#include "ui/dialogs.h"
#include "ui/field_names.h"
#include "ui/number_entry.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {
namespace {

constexpr int WIDTH = 500;
constexpr int HEIGHT = 700;
// Used when the store has no category at all; saving then gives id 1.
constexpr const char* NO_CATEGORY = "General";
constexpr std::int64_t DEFAULT_CATEGORY_ID = 1;

// A section of the form: its title, then a two-column grid the caller fills.
QGridLayout* add_section(QWidget* parent, QVBoxLayout* form, const QString& title,
                         const char* name) {
    form->addWidget(make_label(parent, title, StyleRole::accent_label, 14, true, name));
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(15);
    grid->setVerticalSpacing(6);
    // Equal stretch on both columns splits the width in half, provided the controls do not ask for
    // widths of their own; place sees to that.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    form->addLayout(grid);
    form->addSpacing(14);
    return grid;
}

// A caption at (row, column) and its control below it.
void place(QGridLayout* grid, int row, int column, const QString& caption, QWidget* control,
           int span = 1) {
    // The columns' equal stretch decides the widths, not what each holds.
    control->setSizePolicy(QSizePolicy::Ignored, control->sizePolicy().verticalPolicy());
    // Each field takes two grid rows, the caption in `row` and the control in `row + 1`, so
    // callers advance by two: 0, then 2.
    grid->addWidget(make_label(control->parentWidget(), caption, StyleRole::text_label,
                               Theme::FONT_SIZE_NORMAL, true),
                    row, column, 1, span);
    grid->addWidget(control, row + 1, column, 1, span);
}

// A price or a stock as typed: an empty field is 0; anything else is read
// by the shared rule, negatives included, up to what its column holds.
std::optional<Money> read_price(QLineEdit* entry) {
    // The text is trimmed first, so blanks alone also count as empty. The result is an optional
    // holding 0, which is different from the empty optional that stands for a refused entry.
    if (entry->text().trimmed().isEmpty()) return Money{};
    return read_money_entry(entry, NumberFloor::any, ProductRepository::MAX_PRICE);
}

// Follows read_price, with the limit of the stock column instead of the price column.
std::optional<Quantity> read_stock(QLineEdit* entry) {
    if (entry->text().trimmed().isEmpty()) return Quantity{};
    return read_quantity_entry(entry, NumberFloor::any, ProductRepository::MAX_STOCK);
}

}  // namespace

// The base class picks the window title from `product` before product_ takes it over by move;
// bases are initialized ahead of members, so the test still sees the original.
ProductDialog::ProductDialog(QWidget* parent, DatabaseManager& db,
                             std::optional<ProductRow> product)
    : ModalDialog(parent, "product_window",
                  product ? QStringLiteral("Editar Producto") : QStringLiteral("Nuevo Producto"),
                  WIDTH, HEIGHT),
      db_(db),
      product_(std::move(product)) {
    // A failed read is logged and does not stop the window. categories_ then stays empty, the
    // combo offers only NO_CATEGORY and chosen_category_id falls back to its default.
    try {
        categories_ = db_.get_categories();
    } catch (const std::exception& e) {
        db_.logger()->error("Error cargando categorías: {}", e.what());
    }
    // build_ui needs categories_ for the combo's names, and fill needs the controls that build_ui
    // creates.
    build_ui();
    if (product_) fill(*product_);
}

void ProductDialog::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    // The heading shows the name as it was when the window opened; typing in the name field does
    // not change it.
    const QString heading = is_edit() ? QStringLiteral("Editar: ") + qs(product_->nombre)
                                      : QStringLiteral("Crear Nuevo Producto");
    auto* title =
        make_label(this, heading, StyleRole::primary_label, 20, true, "lbl_titulo_producto");
    // A long product name would otherwise ask for more width than the window has.
    title->setWordWrap(true);
    layout->addWidget(title);

    // Only the fields go inside the scrolling body. The title and the save button belong to the
    // outer layout, so they stay in view however far the form is scrolled.
    auto* body = new NativeScrollableFrame(this, QLatin1String(Theme::BG_SECONDARY));
    body->setObjectName("product_form_body");
    layout->addWidget(body, 1);
    QWidget* inner = body->inner;
    auto* form = new QVBoxLayout(inner);
    form->setContentsMargins(0, 5, 10, 5);
    form->setSpacing(6);

    QStringList names;
    for (const CategoryRow& c : categories_) names << qs(c.categoria_nombre);
    // Keeps the combo from being empty when there are no categories or they could not be read.
    if (names.isEmpty()) names << QLatin1String(NO_CATEGORY);
    QStringList units;
    for (std::string_view u : PRODUCTO_UNIDAD) units << qs(u);

    QGridLayout* basic =
        add_section(inner, form, QStringLiteral("Información Básica"), "lbl_seccion_basica");
    const QString code_caption = QStringLiteral("Código Barras/Ref");
    entry_codigo_ = make_entry(inner, "entry_codigo", code_caption);
    place(basic, 0, 0, code_caption, entry_codigo_);
    const QString category_caption = QStringLiteral("Categoría");
    combo_categoria_ = make_field_combo(inner, "combo_categoria", category_caption, names);
    place(basic, 0, 1, category_caption, combo_categoria_);
    const QString name_caption = QStringLiteral("Nombre del Producto");
    entry_nombre_ = make_entry(inner, "entry_nombre", name_caption);
    // Row 2 follows the caption and control of the first pair; the span of 2 gives the name the
    // full width of the form.
    place(basic, 2, 0, name_caption, entry_nombre_, 2);

    QGridLayout* stock =
        add_section(inner, form, QStringLiteral("Inventario y Precios"), "lbl_seccion_inventario");
    const QString cost_caption = QStringLiteral("Precio Compra ($)");
    entry_precio_compra_ = make_entry(inner, "entry_precio_compra", cost_caption);
    place(stock, 0, 0, cost_caption, entry_precio_compra_);
    const QString price_caption = QStringLiteral("Precio Venta ($)");
    entry_precio_venta_ = make_entry(inner, "entry_precio_venta", price_caption);
    place(stock, 0, 1, price_caption, entry_precio_venta_);
    const QString stock_caption = QStringLiteral("Stock Actual");
    entry_stock_ = make_entry(inner, "entry_stock", stock_caption);
    place(stock, 2, 0, stock_caption, entry_stock_);
    const QString unit_caption = QStringLiteral("Unidad Medida");
    combo_unidad_ = make_field_combo(inner, "combo_unidad", unit_caption, units);
    place(stock, 2, 1, unit_caption, combo_unidad_);
    form->addStretch(1);

    auto* save = Theme::make_button(this, {.text = QStringLiteral("Guardar Cambios"),
                                           .role = StyleRole::success_button,
                                           .object_name = "btn_guardar",
                                           .height = 45});
    connect(save, &QPushButton::clicked, this, &ProductDialog::guardar);
    layout->addWidget(save);
}

// Expects build_ui to have run. It is called only for an existing product, so a new one starts
// with whatever the controls show when created.
void ProductDialog::fill(const ProductRow& product) {
    entry_codigo_->setText(qs(product.codigo));
    entry_nombre_->setText(qs(product.nombre));
    entry_precio_compra_->setText(qs(entry_text(product.precio_compra)));
    entry_precio_venta_->setText(qs(entry_text(product.precio_venta)));
    entry_stock_->setText(qs(entry_text(product.stock)));
    // A product without a (still existing) category shows the first name.
    if (product.categoria) combo_categoria_->setCurrentText(qs(*product.categoria));
    combo_unidad_->setCurrentText(qs(product.unidad));
}

// The combo carries names without ids, so the id is found by exact comparison of the text, and the
// first category with that name wins. With no categories loaded the loop has nothing to compare,
// so the displayed "General" gives DEFAULT_CATEGORY_ID.
std::int64_t ProductDialog::chosen_category_id() const {
    const std::string text = combo_categoria_->currentText().toStdString();
    for (const CategoryRow& c : categories_) {
        if (c.categoria_nombre == text) return c.categoria_id;
    }
    return DEFAULT_CATEGORY_ID;
}

void ProductDialog::guardar() {
    // One refusal at a time, in the order of the form.
    const auto compra = read_price(entry_precio_compra_);
    // This tests whether there is a value, not whether it is zero: an empty price field gives 0
    // and passes, while a refused entry ends the save with the window still open. No message is
    // added here.
    if (!compra) return;
    const auto venta = read_price(entry_precio_venta_);
    if (!venta) return;
    const auto stock = read_stock(entry_stock_);
    if (!stock) return;
    // Code and name as typed: the store takes them unchanged.
    const std::string codigo = entry_codigo_->text().toStdString();
    const std::string nombre = entry_nombre_->text().toStdString();
    const std::string unidad = combo_unidad_->currentText().toStdString();
    const std::int64_t categoria = chosen_category_id();
    // An edit updates the row with the id it was opened with, so changing the code or the name
    // alters the same product rather than adding another.
    const Result result = product_
                              ? db_.update_product(product_->id, codigo, nombre, Value(*compra),
                                                   Value(*venta), Value(*stock), unidad, categoria)
                              : db_.add_product(codigo, nombre, Value(*compra), Value(*venta),
                                                Value(*stock), unidad, categoria);
    // The window stays open with everything as typed, so it can be corrected and saved again. The
    // list pairs the store's column names with the fields they belong to, for wording the message
    // in the form's terms.
    if (!result.ok) {
        Dialogs::instance().error(
            this, QStringLiteral("Error"),
            named_as_form(qs(result.message), {{"producto_codigo", entry_codigo_},
                                               {"producto_nombre", entry_nombre_},
                                               {"producto_tipo_unidad", combo_unidad_}}));
        return;
    }
    Dialogs::instance().info(this, QStringLiteral("Éxito"), qs(result.message));
    // The deletion closing asks for waits for the event loop: the signal
    // still leaves from a living window.
    close();
    emit saved();
}

}  // namespace pos
