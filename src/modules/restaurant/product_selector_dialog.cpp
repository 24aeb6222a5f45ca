/*
 * Lets the waiter search the shared catalogue and add products to an order, one after another,
 * without closing the window. Typing and the loader's signal both lead to filtrar(), which refills
 * the list and picks the page to show. A click on a row's button or Enter on the current row leads
 * to anadir(), which asks for a quantity, checks the current stock and passes on to save_with().
 * The catalogue serves only for finding products; stock, price and order lines are read from the
 * store again before saving.
 */
#include "modules/restaurant/product_selector_dialog.h"

#include <exception>

#include <spdlog/logger.h>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "components/product_catalogue.h"
#include "core/base/typed_number.h"
#include "core/database_manager.h"
#include "modules/restaurant/catalogue_loader.h"
#include "modules/restaurant/restaurant_text.h"
#include "modules/restaurant/selector_list.h"
#include "ui/dialogs.h"
#include "ui/form_widgets.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {

namespace {

// The comparison is exact, including capitals. Any other unit counts as sold by the piece and is
// added one at a time, without a question.
bool sold_by_weight(const std::string& unidad) {
    return unidad == "Kilogramo" || unidad == "Libra";
}

}  // namespace

ProductSelectorDialog::ProductSelectorDialog(QWidget* parent, DatabaseManager& db,
                                             std::int64_t orden_id, CatalogueLoader& catalogue)
    : ModalDialog(parent, "product_selector", QStringLiteral("Añadir Productos a la Orden"), 600,
                  600),
      db_(db),
      orden_id_(orden_id),
      catalogue_(catalogue) {
    set_icon_factory(this, &icon_factory_);
    // The widgets come before the connection and the first filtrar(), which uses the entry, the
    // model and the pages.
    build_ui();
    connect(&catalogue_, &CatalogueLoader::loaded, this, &ProductSelectorDialog::filtrar);
    // Stocks change with every sale: read again, showing the last read meanwhile.
    catalogue_.reload();
    // Fills the window at once with the last read, or with the loading page if there is none,
    // instead of waiting for loaded().
    filtrar();
    entry_->setFocus();
}

void ProductSelectorDialog::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 25, 30, 25);
    layout->setSpacing(12);
    layout->addWidget(make_label(this, QStringLiteral("Búsqueda de Productos"),
                                 StyleRole::primary_label, 18, true, "lbl_busqueda"),
                      0, Qt::AlignHCenter);

    const QString hint = QStringLiteral("Nombre del producto...");
    entry_ = make_entry(this, "entry_buscar_producto", hint, QString(), 500);
    entry_->setPlaceholderText(hint);
    // The list is filtered again on every change of the text, with no search button; this works on
    // the catalogue in memory and does not query the store.
    connect(entry_, &QLineEdit::textChanged, this, &ProductSelectorDialog::filtrar);
    layout->addWidget(entry_, 0, Qt::AlignHCenter);

    auto* card = new QFrame(this);
    Theme::set_role(card, StyleRole::card);
    pages_ = new QStackedLayout(card);
    pages_->setContentsMargins(2, 2, 2, 2);
    model_ = new SelectorModel(this);
    list_ = new QListView(card);
    list_->setObjectName("lista_productos");
    list_->setAccessibleName(QStringLiteral("Productos"));
    list_->setModel(model_);
    auto* delegate = new SelectorRowDelegate(list_);
    list_->setItemDelegate(delegate);
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Key presses on the list pass through eventFilter() first, which is how Enter adds the
    // current product.
    list_->installEventFilter(this);
    connect(delegate, &SelectorRowDelegate::add_clicked, this,
            [this](int row) { anadir(model_->product(row)); });
    // The pages are added in the order of the Page enum in filtrar(): list 0, loading 1, no match
    // 2, no catalogue 3. That function selects them by index, so a page inserted here needs the
    // same place there.
    pages_->addWidget(list_);
    auto* cargando =
        new EmptyState(card, QStringLiteral("Cargando productos..."),
                       QStringLiteral("El catálogo se está leyendo."), QStringLiteral("loader"));
    cargando->setObjectName("estado_cargando");
    pages_->addWidget(cargando);
    auto* vacio = new EmptyState(this);
    vacio->setObjectName("estado_sin_resultados");
    pages_->addWidget(vacio);
    auto* fallo = new EmptyState(this, QStringLiteral("No se pudo leer el catálogo"),
                                 QStringLiteral("Cierre esta ventana y ábrala de nuevo para "
                                                "intentarlo otra vez."),
                                 QStringLiteral("circle-alert"));
    fallo->setObjectName("estado_sin_catalogo");
    pages_->addWidget(fallo);
    layout->addWidget(card, 1);
}

void ProductSelectorDialog::filtrar() {
    enum Page { LIST, LOADING, NO_MATCH, NO_CATALOGUE };
    const auto catalogue = catalogue_.current();
    // The model is updated before a page is chosen, because the choice between the list and "no
    // match" depends on its new row count.
    model_->show_matches(catalogue, entry_->text().toStdString());
    if (!catalogue) {
        // The loading page appears only when there is no earlier read to show. A reload over an
        // existing catalogue keeps the list visible, and no catalogue with no read in progress
        // means that the read failed.
        pages_->setCurrentIndex(catalogue_.loading() ? LOADING : NO_CATALOGUE);
    } else {
        pages_->setCurrentIndex(model_->rowCount() == 0 ? NO_MATCH : LIST);
    }
}

bool ProductSelectorDialog::loading() const { return catalogue_.loading(); }

bool ProductSelectorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Handles both the main Enter key and the keypad one. Returning true consumes the key so
        // that it goes no further; without a current row it takes the normal path.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list_->currentIndex().isValid()) {
            anadir(model_->product(list_->currentIndex().row()));
            return true;
        }
    }
    return ModalDialog::eventFilter(watched, event);
}

// Gives the quantity to add, or nullopt when nothing should be added. Piece goods get 1000
// thousandths, which is exactly one unit; goods sold by weight need a typed amount above zero and
// within MAX_QUANTITY.
std::optional<Quantity> ProductSelectorDialog::ask_cantidad(const ProductRow& product) {
    if (!sold_by_weight(product.unidad)) return Quantity::from_thousandths(1000);
    Dialogs& dialogs = Dialogs::instance();
    const auto typed = dialogs.ask_text(
        this, QStringLiteral("Pesaje"),
        QStringLiteral("Ingrese cantidad (%1):").arg(QString::fromStdString(product.unidad)));
    // Cancelling and leaving the field blank both mean "do not add" and pass without a message;
    // only text that read_typed() refuses produces a warning.
    if (!typed || typed->trimmed().isEmpty()) return std::nullopt;
    const std::string field = "Cantidad (" + product.unidad + ")";
    const auto cantidad =
        read_typed(us(*typed), NumberField<Quantity>{field, NumberFloor::above_zero, MAX_QUANTITY});
    if (!cantidad.value) dialogs.warning(this, QStringLiteral("Atención"), qs(cantidad.refusal));
    return cantidad.value;
}

// False covers a cancelled quantity as well as every failure, and each failure has already been
// shown to the user, so callers need not report it.
bool ProductSelectorDialog::anadir(const ProductRow& listed) {
    const ProductRow product = listed;  // the list may be refilled while boxes show
    const auto cantidad = ask_cantidad(product);
    if (!cantidad) return false;
    Dialogs& dialogs = Dialogs::instance();
    std::optional<RowRecord> fresh;
    try {
        fresh = db_.get_product_by_id(product.id);
    } catch (const std::exception& e) {
        dialogs.error(this, QStringLiteral("Error"), QString::fromStdString(e.what()));
        return false;
    }
    // The catalogue in memory can still list a product that has been deleted since it was read.
    if (!fresh) {
        dialogs.error(this, QStringLiteral("Error"), QStringLiteral("El producto ya no existe."));
        return false;
    }
    // The stock as it is now, not as the catalogue was read.
    const Value& stock_value = fresh->at("stock");
    // A null stock is compared as a default Quantity. Asking for exactly what is left is allowed:
    // with 1.5 in stock, 1.5 passes and 2 is refused.
    const Quantity stock = stock_value.is_null() ? Quantity{} : stock_value.to_quantity();
    if (*cantidad > stock) {
        dialogs.error(this, QStringLiteral("Stock Insuficiente"),
                      QStringLiteral("Solo quedan %1 disponibles.")
                          .arg(QString::fromStdString(card_stock_text(stock))));
        return false;
    }
    return save_with(*fresh, *cantidad);
}

// Reads the order's current lines, puts the addition into them and stores the complete list, so
// the lines already there have to be part of what is saved.
bool ProductSelectorDialog::save_with(const RowRecord& fresh, Quantity cantidad) {
    Dialogs& dialogs = Dialogs::instance();
    // The order's lines as they are now: another till may have changed them.
    std::vector<OrdenDetalleRow> lines;
    try {
        lines = db_.get_orden_detalle(orden_id_);
    } catch (const std::exception& e) {
        dialogs.error(this, QStringLiteral("Error"), QString::fromStdString(e.what()));
        return false;
    }
    const std::int64_t id = fresh.at("id").to_int();
    const std::string nombre = fresh.at("nombre").to_string();
    bool merged = false;
    // The product id decides the match, and only the first matching line grows: a line of 2 plus
    // an addition of 1 becomes 3, with no second line.
    for (auto& line : lines) {
        if (line.id != id) continue;
        line.cantidad += cantidad;  // the line keeps its stored price
        merged = true;
        break;
    }
    if (!merged) {
        // Only a new line takes the product's current price; a null price is stored as a default
        // Money.
        const Value& precio = fresh.at("precio_venta");
        lines.push_back({id, nombre, cantidad, precio.is_null() ? Money{} : precio.to_money(),
                         fresh.at("unidad").to_string()});
    }
    const Result r = db_.save_orden_detalle(orden_id_, restaurant::store_lines(lines));
    if (!r.ok) {
        dialogs.error(this, QStringLiteral("Error"), QString::fromStdString(r.message));
        return false;
    }
    // Emitted only after a successful save, so listeners read lines that include the product. The
    // title then confirms the addition without a box that would have to be dismissed.
    emit saved();
    setWindowTitle(QStringLiteral("Producto añadido: ") + QString::fromStdString(nombre));
    return true;
}

}  // namespace pos
