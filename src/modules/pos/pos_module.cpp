/*
 * Runs the sales terminal: tabs of parallel sales, a scanner entry and product search, and the
 * cart with its totals, payment choices and register state. ventas_activas_ holds the tabs and
 * current_index_ picks the one the cart methods work on. A change to the cart ends in
 * update_cart_ui, which redraws the lines and totals and has the tab stored as a parked copy.
 * Settings go the other way, from widgets to tab in _save_current_settings, so building_ and
 * loading_tab_ hold that back while code fills the widgets. The constructor must read categories
 * and methods before build_ui, and have a tab before cambiar_venta.
 */
#include "modules/pos/pos_module.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include <spdlog/spdlog.h>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "components/printer_status_label.h"
#include "core/auth.h"
#include "core/base/config_keys.h"
#include "core/base/constants.h"
#include "core/database_manager.h"
#include "modules/pos/product_grid.h"
#include "modules/pos/weighing_dialog.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {
namespace {

const QString SIN_CLIENTE = QString::fromUtf8(SaleTab::SIN_CLIENTE);
// First entry of the category combo. categoria_seleccionada recognises it by its position 0 and
// not by this text, so it has to stay first.
const QString TODAS = QStringLiteral("Todas las Categorías");
// The warning in nueva_venta spells the number 8 out in its own text; the two have to change
// together.
constexpr std::size_t MAX_TABS = 8;
// Characters of a client's name kept on a tab before ".." is added.
constexpr int NOMBRE_TAB = 12;
// The register is read again this often, besides on every activation.
constexpr int REGISTER_WATCH_MS = 10000;
// Milliseconds a line just added or changed keeps its highlighted look.
constexpr int LINE_MARK_MS = 900;

// Compared by exact text: a product with one of these two units goes through the weighing dialog,
// and one with another unit is added a piece at a time.
bool sold_by_weight(const std::string& unidad) {
    return unidad == "Kilogramo" || unidad == "Libra";
}

// A product's new line: its sale price 1 and the stock it was read with.
CartLine line_of(const ProductRow& product, Quantity cantidad) {
    CartLine line;
    line.id = product.id;
    line.nombre = product.nombre;
    line.precio = product.precio_venta;
    line.cantidad = cantidad;
    line.unidad = product.unidad;
    line.max_stock = product.stock;
    return line;
}

// The line of a product in a cart, or nullptr.
CartLine* line_for(std::vector<CartLine>& cart, std::int64_t product_id) {
    // The pointer leads into the vector itself, so it is good only until a line is added to or
    // removed from that cart.
    for (CartLine& line : cart)
        if (line.id == product_id) return &line;
    return nullptr;
}

// A column of the screen: a card with its own vertical layout.
QVBoxLayout* card_column(QFrame* panel, const char* name, int spacing) {
    panel->setObjectName(QLatin1String(name));
    Theme::apply_card_style(panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(spacing);
    return layout;
}

// A rounded frame filled with BG_ACCENT inside a card (scanner strip, totals).
QFrame* tinted_frame(QWidget* parent, const char* name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setAttribute(Qt::WA_StyledBackground, true);
    Theme::set_role(frame, StyleRole::inset);
    return frame;
}

// A borderless button on the tab bar: a tab's name or its "✕".
QPushButton* tab_button(const QString& text, QWidget* parent, const QString& name, QSize size,
                        bool bold, StyleRole role) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(size);
    button->setFont(Theme::font(11, bold));
    button->setCursor(Qt::PointingHandCursor);
    // A click leaves the focus where it was, so a code scanned right afterwards does not go to a
    // tab button.
    button->setFocusPolicy(Qt::NoFocus);
    Theme::set_role(button, role);
    return button;
}

// Takes a holder out of the widget tree at once (so nothing finds it any
// more) and deletes it once the event that may be running inside it is over.
void retire(QWidget* w) {
    if (w == nullptr) return;
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

}  // namespace

// --- construction -------------------------------------------------------------

POSModule::POSModule(QWidget* parent, DatabaseManager& db, AuthSystem& auth,
                     LiveRatesProvider live_rates)
    : QWidget(parent), db_(db), auth_(auth), live_rates_(std::move(live_rates)) {
    setObjectName(QStringLiteral("pos_module"));
    set_icon_factory(this, &icon_factory_);
    // Kept as members because the register session and the parked sales are looked up by user_id_
    // for as long as the terminal is open.
    if (const auto& user = auth_.current_user()) {
        user_id_ = user->id;
        user_name_ = user->nombre;
    }

    // Read once per opening: a later change is seen after reopening.
    try {
        categorias_ = db_.get_categories();
    } catch (const std::exception& e) {
        db_.logger()->error("Error cargando categorías: {}", e.what());
    }
    // Each read has its own try, so a failure in one still leaves the others loaded and the
    // terminal opens with what could be read.
    try {
        metodos_pago_ = db_.get_metodos_pago(true);
    } catch (const std::exception& e) {
        db_.logger()->error("Error al refrescar métodos: {}", e.what());
    }
    try {
        sesion_caja_ = db_.get_caja_abierta(user_id_);
    } catch (const std::exception& e) {
        db_.logger()->error("Error consultando caja: {}", e.what());
    }

    // Built once and shared by the remove button of each cart line, since the lines are rebuilt on
    // every change of the cart.
    trash_icon_ =
        QIcon(icon_factory_.get_icon(QStringLiteral("trash-2"), 16, theme_color(Theme::DANGER)));
    build_ui();
    // The first answer of the grid brings the whole catalogue, off the GUI
    // thread: the terminal is ready before 100,000 products are read.
    refresh_products();
    QTimer::singleShot(100, this, &POSModule::setup_shortcuts);
    focus_scanner();

    ventas_activas_ = _load_parked_sales();
    // There has to be at least one tab, because current_tab() has nothing to return from an empty
    // list.
    if (ventas_activas_.empty())
        ventas_activas_.push_back(_crear_nueva_venta_dict(1, first_metodo_nombre()));
    // From here on a change in the combos counts as the cashier's choice. Until now building_ kept
    // such changes from being saved or starting a search.
    building_ = false;
    cambiar_venta(0);

    auto* watch = new QTimer(this);
    watch->setInterval(REGISTER_WATCH_MS);
    connect(watch, &QTimer::timeout, this, &POSModule::check_register);
    watch->start();
}

POSModule::~POSModule() = default;

SaleTab POSModule::next_new_tab() const {
    // Ids are never reused while a higher one is open; gaps are allowed.
    std::int64_t max_id = 0;
    // With tabs 1, 2 and 5 open the next is 6; once 5 is closed it is 3. The id is also the key of
    // the parked copy in the store, so two open tabs must not share one.
    for (const SaleTab& t : ventas_activas_) max_id = std::max(max_id, t.id);
    return _crear_nueva_venta_dict(static_cast<int>(max_id + 1), first_metodo_nombre());
}

std::string POSModule::first_metodo_nombre() const {
    // The fallback is the same text the method combo gets when the list is empty, so cambiar_venta
    // finds it there.
    return metodos_pago_.empty() ? std::string("Efectivo")
                                 : metodos_pago_.front().metodo_pago_nombre;
}

void POSModule::build_ui() {
    setAttribute(Qt::WA_StyledBackground, true);
    Theme::set_role(this, StyleRole::sunken);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(build_tab_bar());

    auto* body = new QHBoxLayout;
    body->setContentsMargins(10, 10, 10, 10);
    body->setSpacing(10);
    // The stretch factors 3 and 2 share the width: of 1000 free pixels the products get 600 and
    // the cart 400, as far as minimum sizes allow.
    body->addWidget(build_product_panel(), 3);
    body->addWidget(build_cart_panel(), 2);
    root->addLayout(body, 1);
}

QWidget* POSModule::build_tab_bar() {
    tab_bar_ = new QFrame(this);
    tab_bar_->setObjectName(QStringLiteral("tab_bar"));
    tab_bar_->setFixedHeight(45);
    tab_bar_->setAttribute(Qt::WA_StyledBackground, true);
    Theme::set_role(tab_bar_, StyleRole::underlined_bar);
    tabs_layout_ = new QHBoxLayout(tab_bar_);
    tabs_layout_->setContentsMargins(10, 4, 10, 4);
    tabs_layout_->setSpacing(6);
    // An empty holder at position 0, so that render_tabs has something to replace the first time
    // it runs.
    tabs_holder_ = new QWidget(tab_bar_);
    tabs_layout_->addWidget(tabs_holder_);
    tabs_layout_->addStretch(1);

    auto* nueva = new QPushButton(QStringLiteral("+ Nueva Venta (F2)"), tab_bar_);
    nueva->setObjectName(QStringLiteral("btn_nueva_venta"));
    nueva->setFixedSize(140, 35);
    // The size is fixed; the face in use (Montserrat or the toolkit's
    // substitute) decides how large the text can be.
    for (int size = 11; size >= 7; --size) {
        nueva->setFont(Theme::font(size, true));
        // Leaves 10 pixels of the 140 free: the first size whose text is at most 130 wide is kept.
        // If none fits, the loop ends with size 7 set.
        if (QFontMetrics(nueva->font()).horizontalAdvance(nueva->text()) <= 140 - 10) break;
    }
    nueva->setCursor(Qt::PointingHandCursor);
    nueva->setFocusPolicy(Qt::NoFocus);
    // The button's fixed width holds the whole text only with a slim padding.
    Theme::set_role(nueva, StyleRole::primary_button);
    Theme::set_compact(nueva);
    connect(nueva, &QPushButton::clicked, this, &POSModule::nueva_venta);
    tabs_layout_->addWidget(nueva);
    return tab_bar_;
}

QWidget* POSModule::build_product_panel() {
    auto* panel = new QFrame(this);
    QVBoxLayout* layout = card_column(panel, "product_panel", 10);

    auto* header = new QWidget(panel);
    auto* header_layout = new QHBoxLayout(header);
    header_layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Punto de Venta"), header);
    heading->setObjectName(QStringLiteral("lbl_heading"));
    header_layout->addWidget(heading);
    header_layout->addStretch(1);
    Theme::apply_header_style(header);
    layout->addWidget(header);

    QFrame* strip = tinted_frame(panel, "scanner_strip");
    strip->setFixedHeight(50);
    auto* strip_layout = new QHBoxLayout(strip);
    strip_layout->setContentsMargins(12, 0, 12, 0);
    strip_layout->setSpacing(10);
    strip_layout->addWidget(
        make_label(strip, QStringLiteral(" [ BARCODE ] "), StyleRole::primary_label, 10, true));
    entry_scanner_ = new QLineEdit(strip);
    entry_scanner_->setObjectName(QStringLiteral("entry_scanner"));
    entry_scanner_->setPlaceholderText(QStringLiteral("Escanee código de barras..."));
    entry_scanner_->setAccessibleName(QStringLiteral("Escanee código de barras..."));
    entry_scanner_->setFont(Theme::font(14, true));
    entry_scanner_->setFrame(false);
    Theme::set_role(entry_scanner_, StyleRole::bare_entry);
    connect(entry_scanner_, &QLineEdit::returnPressed, this, &POSModule::procesar_lector);
    strip_layout->addWidget(entry_scanner_, 1);
    // A window that gives the terminal the focus gives it to the scanner.
    setFocusProxy(entry_scanner_);
    layout->addWidget(strip);

    auto* search_row = new QHBoxLayout;
    search_row->setSpacing(10);
    entry_search_ = make_entry(panel, "entry_search", QStringLiteral("Búsqueda manual (F1)..."));
    entry_search_->setPlaceholderText(entry_search_->accessibleName());
    // The cards follow every key; the store is asked once the keys pause.
    connect(entry_search_, &QLineEdit::textEdited, this, [this] {
        grid_->show_matches(entry_search_->text().toStdString(), categoria_seleccionada(),
                            ProductGrid::Ask::after_pause);
    });
    search_row->addWidget(entry_search_, 1);

    combo_categoria_ = new QComboBox(panel);
    combo_categoria_->setObjectName(QStringLiteral("combo_categoria"));
    combo_categoria_->setAccessibleName(QStringLiteral("Categoría"));
    Theme::apply_combo_style(combo_categoria_);
    // As wide as its longest name ("Todas las Categorías" at least).
    combo_categoria_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo_categoria_->setMinimumWidth(200);
    combo_categoria_->addItem(TODAS);
    for (const CategoryRow& c : categorias_) combo_categoria_->addItem(qs(c.categoria_nombre));
    connect(combo_categoria_, &QComboBox::currentIndexChanged, this, [this] {
        // Without this test, a change of index while the screen is being built would already start
        // a search.
        if (!building_) refresh_products();
    });
    connect(combo_categoria_, &QComboBox::activated, this, &POSModule::focus_scanner);
    search_row->addWidget(combo_categoria_);
    layout->addLayout(search_row);

    grid_ = new ProductGrid(db_, panel);
    grid_->setObjectName(QStringLiteral("product_grid"));
    grid_->setAccessibleName(QStringLiteral("Productos"));
    connect(grid_, &ProductGrid::product_activated, this,
            [this](const ProductRow& p) { agregar_al_carrito(p); });
    layout->addWidget(grid_, 1);
    return panel;
}

QWidget* POSModule::build_cart_panel() {
    auto* panel = new QFrame(this);
    QVBoxLayout* layout = card_column(panel, "cart_panel", 6);

    // The title shares its row with "Vaciar": the lines get the height.
    auto* title_row = new QHBoxLayout;
    title_row->setSpacing(8);
    lbl_cart_title_ =
        make_label(panel, QString(), StyleRole::text_label, 18, true, "lbl_cart_title");
    title_row->addWidget(lbl_cart_title_, 1);
    title_row->addWidget(build_vaciar_button(panel));
    layout->addLayout(title_row);

    auto* list = new NativeScrollableFrame(panel, QLatin1String(Theme::BG_SECONDARY));
    list->setObjectName(QStringLiteral("cart_list"));
    cart_list_ = list;
    cart_inner_ = list->inner;
    // Set before the first redraw, since the empty-cart notice is created below this widget.
    set_icon_factory(cart_inner_, &icon_factory_);  // the empty placeholder draws with it
    cart_layout_ = new QVBoxLayout(cart_inner_);
    cart_layout_->setContentsMargins(0, 0, 6, 0);
    cart_layout_->setSpacing(0);
    layout->addWidget(list, 1);

    QFrame* summary = tinted_frame(panel, "summary_card");
    auto* summary_layout = new QVBoxLayout(summary);
    summary_layout->setContentsMargins(15, 6, 15, 6);
    summary_layout->setSpacing(0);
    lbl_total_usd_ =
        make_label(summary, QString(), StyleRole::success_label, 26, true, "lbl_total_usd");
    lbl_total_usd_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbl_total_bs_ =
        make_label(summary, QString(), StyleRole::warning_label, 14, true, "lbl_total_bs");
    lbl_total_bs_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Missing or out of date, the rate says so where the bolívares are.
    lbl_tasa_aviso_ =
        make_label(summary, QString(), StyleRole::warning_label, 11, true, "lbl_tasa_aviso");
    lbl_tasa_aviso_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbl_tasa_aviso_->setWordWrap(true);
    // Stays hidden until show_total_bs finds a notice to show.
    lbl_tasa_aviso_->hide();
    summary_layout->addWidget(lbl_total_usd_);
    summary_layout->addWidget(lbl_total_bs_);
    summary_layout->addWidget(lbl_tasa_aviso_);
    layout->addWidget(summary);

    // Payment type and method on one row.
    auto* method_row = new QHBoxLayout;
    method_row->setSpacing(6);
    method_row->addWidget(build_pay_type_switch(), 1);
    combo_metodo_ = new QComboBox(panel);
    combo_metodo_->setObjectName(QStringLiteral("combo_metodo"));
    combo_metodo_->setAccessibleName(QStringLiteral("Método de pago"));
    Theme::apply_combo_style(combo_metodo_);
    combo_metodo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (metodos_pago_.empty()) combo_metodo_->addItem(QStringLiteral("Efectivo"));
    for (const MetodoPagoRow& m : metodos_pago_) combo_metodo_->addItem(qs(m.metodo_pago_nombre));
    connect(combo_metodo_, &QComboBox::currentIndexChanged, this, [this] {
        if (!building_) _save_current_settings();
    });
    // activated comes from the user's own choice and not from setCurrentIndex, so refilling the
    // combo in refresh_payment_methods does not move the focus.
    connect(combo_metodo_, &QComboBox::activated, this, &POSModule::focus_scanner);
    method_row->addWidget(combo_metodo_);
    auto* refresh = new QPushButton(QStringLiteral("↻"), panel);
    refresh->setObjectName(QStringLiteral("btn_refresh_metodos"));
    refresh->setAccessibleName(QStringLiteral("Actualizar métodos de pago"));
    refresh->setToolTip(QStringLiteral("Actualizar métodos de pago"));
    refresh->setFixedSize(Theme::INPUT_HEIGHT, Theme::INPUT_HEIGHT);
    refresh->setFont(Theme::font(16, true));
    refresh->setCursor(Qt::PointingHandCursor);
    Theme::set_role(refresh, StyleRole::secondary_button);
    Theme::set_compact(refresh);  // the usual padding leaves the arrow no room
    connect(refresh, &QPushButton::clicked, this, &POSModule::refresh_payment_methods);
    scanner_after_click(refresh);
    method_row->addWidget(refresh);
    layout->addLayout(method_row);

    // The client and the table share a row.
    auto* link_row = new QHBoxLayout;
    link_row->setSpacing(6);
    link_row->addWidget(build_client_row(), 1);
    build_table_selector(link_row);
    layout->addLayout(link_row);

    lbl_caja_cerrada_ =
        make_label(panel, QStringLiteral("⚠ CAJA CERRADA. Abra caja antes de vender."),
                   StyleRole::danger_label, 11, true, "lbl_caja_cerrada");
    lbl_caja_cerrada_->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbl_caja_cerrada_);
    lbl_sin_conexion_ =
        make_label(panel, QString(), StyleRole::warning_label, 11, true, "lbl_sin_conexion");
    lbl_sin_conexion_->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbl_sin_conexion_);
    // The label exists by now, and sales may already be pending from before this opening.
    show_offline_pending(db_.offline_pending());
    layout->addWidget(new PrinterStatusLabel(panel));

    btn_finalizar_ = new QPushButton(QStringLiteral(" FINALIZAR (F5)"), panel);
    btn_finalizar_->setObjectName(QStringLiteral("btn_finalizar"));
    btn_finalizar_->setIcon(QIcon(icon_factory_.get_icon(QStringLiteral("shopping-cart"), 22,
                                                         theme_color(Theme::BG_SECONDARY))));
    btn_finalizar_->setIconSize(QSize(22, 22));
    btn_finalizar_->setFixedHeight(50);
    btn_finalizar_->setFont(Theme::font(16, true));
    btn_finalizar_->setCursor(Qt::PointingHandCursor);
    Theme::set_role(btn_finalizar_, StyleRole::success_button);
    connect(btn_finalizar_, &QPushButton::clicked, this, &POSModule::finalizar_venta);
    scanner_after_click(btn_finalizar_);
    layout->addWidget(btn_finalizar_);
    // Comes last because it writes to both btn_finalizar_ and lbl_caja_cerrada_, which have to
    // exist.
    show_register_state();
    return panel;
}

QWidget* POSModule::build_vaciar_button(QWidget* parent) {
    btn_vaciar_ = new QPushButton(QStringLiteral(" Vaciar Carrito (F12)"), parent);
    btn_vaciar_->setObjectName(QStringLiteral("btn_vaciar"));
    btn_vaciar_->setIcon(QIcon(
        icon_factory_.get_icon(QStringLiteral("trash-2"), 16, theme_color(Theme::TEXT_MUTED))));
    btn_vaciar_->setFixedHeight(32);
    btn_vaciar_->setFont(Theme::font(12));
    btn_vaciar_->setCursor(Qt::PointingHandCursor);
    Theme::set_role(btn_vaciar_, StyleRole::muted_danger_button);
    connect(btn_vaciar_, &QPushButton::clicked, this, &POSModule::vaciar_carrito);
    scanner_after_click(btn_vaciar_);
    return btn_vaciar_;
}

void POSModule::focus_scanner() {
    if (entry_scanner_) entry_scanner_->setFocus(Qt::OtherFocusReason);
}

// Slots run in the order they were connected. Called after a button's own handler is connected,
// this gives the scanner the focus once that handler is done.
void POSModule::scanner_after_click(QAbstractButton* button) {
    connect(button, &QAbstractButton::clicked, this, &POSModule::focus_scanner);
}

// --- the register -------------------------------------------------------------

bool POSModule::event(QEvent* event) {
    // Sent to every widget of a window that comes to the front (from another
    // window, or a dialog of its own closed), before the window's last focus
    // is given back: the next code scanned lands in the scanner's entry,
    // wherever the focus was left, and the register is looked at again.
    if (event->type() == QEvent::WindowActivate && !building_) {
        // building_ keeps both calls out until the constructor is through, as check_register
        // writes to labels that build_ui creates.
        focus_scanner();
        check_register();
    }
    return QWidget::event(event);
}

// Runs on a timer and on each activation of the window, so a register opened or closed elsewhere
// shows here without reopening the terminal.
void POSModule::check_register() {
    std::optional<CajaAbiertaRow> now;
    try {
        now = db_.get_caja_abierta(user_id_);
    } catch (const std::exception& e) {
        // Unreadable: keep what was known rather than block or allow sales.
        db_.logger()->error("Error consultando caja: {}", e.what());
        return;
    }
    const bool was_open = sesion_caja_.has_value();
    // Stored even when the state looks unchanged. A register closed and opened again between two
    // reads is open both times: no message appears, but the next sale carries the new caja_id.
    sesion_caja_ = std::move(now);
    if (was_open == sesion_caja_.has_value()) return;
    show_register_state();
    if (sesion_caja_)
        show_toast(this, QStringLiteral("Caja abierta: ya puede finalizar ventas."),
                   QStringLiteral("success"));
    else
        show_toast(this, QStringLiteral("Caja cerrada: no se pueden finalizar ventas."),
                   QStringLiteral("warning"));
}

// With a count of 0 the label is hidden, whatever its text says.
void POSModule::show_offline_pending(int pendientes) {
    lbl_sin_conexion_->setText(
        QStringLiteral("Sin conexión — %1 ventas pendientes").arg(pendientes));
    lbl_sin_conexion_->setVisible(pendientes > 0);
}

// Disabling the button stops clicks only. The F5 shortcut calls finalizar_venta directly, which
// tests sesion_caja_ itself.
void POSModule::show_register_state() {
    btn_finalizar_->setEnabled(sesion_caja_.has_value());
    lbl_caja_cerrada_->setVisible(!sesion_caja_.has_value());
}

void POSModule::setup_shortcuts() {
    if (shortcuts_bound_) return;  // a second set would make every key ambiguous
    shortcuts_bound_ = true;
    // Window-wide: they act whatever widget of the terminal's window has the focus.
    auto bind = [this](int key, auto action) {
        auto* sc = new QShortcut(QKeySequence(key), this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, action);
    };
    bind(Qt::Key_F1, [this] { focus_scanner(); });
    bind(Qt::Key_F2, [this] { nueva_venta(); });
    bind(Qt::Key_F5, [this] { finalizar_venta(); });
    bind(Qt::Key_F12, [this] { vaciar_carrito(); });
    // Closes the whole window. Tabs with lines or a client are stored at each change, so
    // _load_parked_sales can bring them back at the next opening.
    bind(Qt::Key_Escape, [this] {
        if (QWidget* w = window()) w->close();
    });
}

// --- tabs ---------------------------------------------------------------------

SaleTab POSModule::_crear_nueva_venta_dict(int id, const std::string& metodo_pago) {
    // Sets only the id and the method; the other fields keep the defaults of SaleTab. Nothing is
    // written to the store here.
    SaleTab tab;
    tab.id = id;
    tab.metodo_pago = metodo_pago;
    return tab;
}

// at() throws on an index out of range, which is why callers that may run without a valid tab test
// current_index_ first. The reference holds until a tab is added or closed.
SaleTab& POSModule::current_tab() { return ventas_activas_.at(current_index_); }

std::vector<CartLine>& POSModule::carrito() { return current_tab().carrito; }

QString POSModule::tab_name(const SaleTab& tab) const {
    if (!tab.client_chosen()) return QStringLiteral("Venta #%1").arg(tab.id);
    QString name = qs(tab.cliente);
    // Takes what follows the last separator and cuts it to 12 characters: "7 - Panadería Central"
    // has its separator at 1, so mid(4) gives "Panadería Central", shown as "Panadería Ce..". A
    // name that contains " - " itself shows only its last part.
    const int sep = name.lastIndexOf(QStringLiteral(" - "));
    if (sep >= 0) name = name.mid(sep + 3);
    if (name.size() > NOMBRE_TAB) name = name.left(NOMBRE_TAB) + QStringLiteral("..");
    return name;
}

void POSModule::nueva_venta() {
    // Tested before the tab is made, so at the limit nothing changes and the current sale stays in
    // view.
    if (ventas_activas_.size() >= MAX_TABS) {
        Dialogs::instance().warning(this, QStringLiteral("Límite Alcanzado"),
                                    QStringLiteral("No puede tener más de 8 ventas simultáneas."));
        return;
    }
    ventas_activas_.push_back(next_new_tab());
    cambiar_venta(static_cast<int>(ventas_activas_.size()) - 1);
}

// Loads a tab into the widgets. Opening, closing and clicking a tab all end here, so the title,
// payment, client, table and cart change together.
void POSModule::cambiar_venta(int index) {
    if (index < 0 || index >= static_cast<int>(ventas_activas_.size())) return;
    // Set before anything else, because current_tab() and the methods called below all go by this
    // index.
    current_index_ = index;
    const SaleTab& tab = current_tab();
    lbl_cart_title_->setText(QStringLiteral("Carrito de Compras #%1").arg(tab.id));

    const QString tipo = qs(tab.tipo_pago);
    // While the flag is up _save_current_settings does nothing. Without it, a signal from a
    // half-filled form would write the previous tab's method or client into this one.
    loading_tab_ = true;
    show_pay_type(tipo);
    // A method no longer offered shows the first one, as "↻" does; never the
    // method of the tab shown before.
    combo_metodo_->setCurrentIndex(std::max(0, combo_metodo_->findText(qs(tab.metodo_pago))));
    if (btn_cliente_) btn_cliente_->setText(qs(tab.cliente));
    show_table_of_tab();
    loading_tab_ = false;

    // Called after the flag is down, so the tab is saved from widgets that now all belong to it.
    on_pay_type_change(tipo);
    render_tabs();
    update_cart_ui();
    focus_scanner();
}

void POSModule::cerrar_venta_tab(int index) {
    if (index < 0 || index >= static_cast<int>(ventas_activas_.size())) return;
    // Copied now, since the element is gone after the erase while the store still has to be told
    // which copy to delete.
    const std::int64_t id = ventas_activas_[index].id;
    // A failed deletion is logged and the tab closes all the same; closing does not depend on the
    // store.
    if (const Result r = db_.delete_temp_cart(user_id_, id); !r.ok)
        db_.logger()->error("Error persistiendo venta: no se pudo borrar la venta #{}: {}", id,
                            r.message);
    ventas_activas_.erase(ventas_activas_.begin() + index);
    // The list never stays empty: closing the last sale opens a fresh tab with id 1.
    if (ventas_activas_.empty()) {
        ventas_activas_.push_back(_crear_nueva_venta_dict(1, first_metodo_nombre()));
        current_index_ = 0;
    } else if (current_index_ >= static_cast<int>(ventas_activas_.size())) {
        // With three tabs and the third in view, closing one leaves two, so index 2 is past the
        // end and becomes 1.
        current_index_ = static_cast<int>(ventas_activas_.size()) - 1;
    }
    // Loaded again even when the index is unchanged, since another tab may now stand at that
    // position.
    cambiar_venta(current_index_);
}

// Rebuilds the whole row of tabs instead of patching it. The old holder is retired rather than
// deleted, because the click that led here may come from a button inside it.
void POSModule::render_tabs() {
    retire(tabs_holder_);
    tabs_holder_ = new QWidget(tab_bar_);
    auto* row = new QHBoxLayout(tabs_holder_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // A single remaining tab gets no close button.
    const bool closable = ventas_activas_.size() > 1;
    for (int i = 0; i < static_cast<int>(ventas_activas_.size()); ++i) {
        const bool current = i == current_index_;
        auto* box = new QFrame(tabs_holder_);
        box->setObjectName(QStringLiteral("tab_box_%1").arg(i));
        box->setAttribute(Qt::WA_StyledBackground, true);
        Theme::set_role(box, current ? StyleRole::current_tab : StyleRole::tab);
        auto* box_layout = new QHBoxLayout(box);
        box_layout->setContentsMargins(4, 2, 4, 2);
        box_layout->setSpacing(0);

        // The current tab's texts are white on PRIMARY.
        QPushButton* name = tab_button(
            tab_name(ventas_activas_[i]), box, QStringLiteral("tab_%1").arg(i), QSize(110, 30),
            current, current ? StyleRole::inverse_label : StyleRole::secondary_label);
        // The captured position stays right because opening and closing a tab both end in
        // cambiar_venta, which builds these buttons anew.
        connect(name, &QPushButton::clicked, this, [this, i] { cambiar_venta(i); });
        box_layout->addWidget(name);

        if (closable) {
            QPushButton* close = tab_button(
                QStringLiteral("✕"), box, QStringLiteral("tab_close_%1").arg(i), QSize(24, 30),
                true, current ? StyleRole::inverse_label : StyleRole::muted_label);
            close->setAccessibleName(QStringLiteral("Cerrar %1").arg(tab_name(ventas_activas_[i])));
            close->setToolTip(QStringLiteral("Cerrar venta"));
            connect(close, &QPushButton::clicked, this, [this, i] { cerrar_venta_tab(i); });
            box_layout->addWidget(close);
        }
        row->addWidget(box);
    }
    // Position 0 puts the tabs back in front of the stretch that pushes the new-sale button to the
    // right.
    tabs_layout_->insertWidget(0, tabs_holder_);
}

// --- products -----------------------------------------------------------------

std::optional<std::int64_t> POSModule::categoria_seleccionada() const {
    // Position 0 is "Todas las Categorías" and -1 an empty combo: both mean no filter.
    if (combo_categoria_ == nullptr || combo_categoria_->currentIndex() <= 0) return std::nullopt;
    const std::string name = combo_categoria_->currentText().toStdString();
    for (const CategoryRow& c : categorias_)
        if (c.categoria_nombre == name) return c.categoria_id;
    return std::nullopt;
}

void POSModule::refresh_products() {
    if (grid_ == nullptr) return;
    grid_->show_matches(entry_search_->text().toStdString(), categoria_seleccionada());
}

// Asks the grid to read again only the products just sold, rather than repeat the whole search for
// a few changed stocks.
void POSModule::refresh_sold_products(const std::vector<CartLine>& vendidos) {
    if (grid_ == nullptr) return;
    std::vector<std::int64_t> ids;
    ids.reserve(vendidos.size());
    for (const CartLine& line : vendidos) ids.push_back(line.id);
    grid_->reread_products(ids);
}

void POSModule::agregar_al_carrito(const ProductRow& product) {
    // Nothing is added yet for a product sold by weight: the dialog asks for the quantity and
    // agregar_peso adds it later.
    if (sold_by_weight(product.unidad)) {
        abrir_ventana_pesaje(product);
        focus_scanner();
        return;
    }
    // Quantities count in thousandths, so 1000 of them make one unit.
    const Quantity one = Quantity::from_thousandths(1000);
    if (CartLine* line = line_for(carrito(), product.id)) {
        // The limit is the stock of the row passed in, not the max_stock stored with the line.
        // With a stock of 3, a line at 2 goes to 3 and a line at 3 is refused.
        if (line->cantidad < product.stock) {
            line->cantidad += one;
            // Distance from the start of the vector, so the third line gives 2. It has to be set
            // before update_cart_ui, which marks that line and clears the value.
            changed_line_ = static_cast<int>(line - carrito().data());
            update_cart_ui();
        } else {
            Dialogs::instance().warning(
                this, QStringLiteral("Sin Stock"),
                QStringLiteral("No hay más existencias de %1.").arg(qs(product.nombre)));
        }
        focus_scanner();
        return;
    }
    carrito().push_back(line_of(product, one));
    changed_line_ = static_cast<int>(carrito().size()) - 1;
    update_cart_ui();
    focus_scanner();
}

// Runs when Return is pressed in the scanner's entry. A code found goes into the cart; one not
// found is handed to the manual search.
void POSModule::procesar_lector() {
    const QString code = entry_scanner_->text().trimmed();
    if (code.isEmpty()) return;
    const std::string wanted = code.toStdString();
    std::optional<ProductRow> found;
    try {
        // The index look-up matches under the column's collation; only the
        // byte-exact code counts.
        for (ProductRow& p : db_.get_products_by_code(wanted)) {
            if (p.codigo == wanted) {
                found = std::move(p);
                break;
            }
        }
    } catch (const std::exception& e) {
        db_.logger()->error("Error buscando código {}: {}", wanted, e.what());
        // Leaves the code in the entry, so after a failed read Return can try it again.
        return;
    }
    if (found) {
        agregar_al_carrito(*found);
        entry_scanner_->clear();
        show_toast(this, QStringLiteral("Agregado: %1").arg(qs(found->nombre)),
                   QStringLiteral("success"));
        return;
    }
    show_toast(this, QStringLiteral("Código '%1' no encontrado. Buscando...").arg(code),
               QStringLiteral("info"));
    // setText does not emit textEdited, so the search connected to typing stays quiet and
    // refresh_products has to be called.
    entry_search_->setText(code);
    refresh_products();
    entry_scanner_->clear();
}

WeighingDialog* POSModule::abrir_ventana_pesaje(const ProductRow& product) {
    // The dialog is told how much of the product the cart already holds, or zero when it has no
    // line. The pointer is used only before the dialog opens.
    const CartLine* line = line_for(carrito(), product.id);
    auto* dialog =
        new WeighingDialog(window(), product, current_rate(), line ? line->cantidad : Quantity());
    // The lambda keeps its own copy of the product, because the caller's reference may be gone by
    // the time the weight is confirmed.
    connect(dialog, &WeighingDialog::weighed, this,
            [this, product](Quantity cantidad) { agregar_peso(product, cantidad); });
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void POSModule::agregar_peso(const ProductRow& product, Quantity cantidad) {
    if (CartLine* line = line_for(carrito(), product.id)) {
        // Weights add up on one line: 0.750 on top of 0.500 makes 1.250.
        line->cantidad += cantidad;
        changed_line_ = static_cast<int>(line - carrito().data());
    } else {
        carrito().push_back(line_of(product, cantidad));
        changed_line_ = static_cast<int>(carrito().size()) - 1;
    }
    update_cart_ui();
}

// --- cart ---------------------------------------------------------------------

void POSModule::clear_cart_lines() {
    retire(cart_lines_);
    // A new holder for each redraw gives the lines an empty layout to start from, with nothing
    // left over from the last cart.
    cart_lines_ = new QWidget(cart_inner_);
    cart_lines_->setObjectName(QStringLiteral("cart_lines"));
    set_icon_factory(cart_lines_, &icon_factory_);
    auto* layout = new QVBoxLayout(cart_lines_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    cart_layout_->addWidget(cart_lines_);
}

// Builds the card of one line. Its object name carries the index, which is how reveal_line finds
// it again.
QWidget* POSModule::build_cart_line(int index, const CartLine& line) {
    auto* card = new QFrame(cart_lines_);
    card->setObjectName(QStringLiteral("cart_line_%1").arg(index));
    Theme::apply_card_style(card);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(10, 4, 6, 4);
    layout->setSpacing(8);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name =
        make_label(card, qs(line.nombre), StyleRole::text_label, 12, true, "lbl_line_nombre");
    name->setWordWrap(true);
    const QString qty = qs(line.cantidad.to_plain_string());
    // Pieces read "2x", while another unit is written out after the figure, as in "2 Kilogramo".
    auto* cantidad =
        make_label(card,
                   line.unidad == "Unidad" ? qty + QStringLiteral("x")
                                           : QStringLiteral("%1 %2").arg(qty, qs(line.unidad)),
                   StyleRole::secondary_label, 11, false, "lbl_line_cantidad");
    texts->addWidget(name);
    texts->addWidget(cantidad);
    layout->addLayout(texts, 1);

    auto* amount = make_label(card, qs(format_currency(line.line_total())),
                              StyleRole::primary_label, 13, true, "lbl_line_subtotal");
    layout->addWidget(amount);

    auto* quitar = new QPushButton(card);
    quitar->setObjectName(QStringLiteral("btn_quitar_%1").arg(index));
    quitar->setIcon(trash_icon_);
    quitar->setIconSize(QSize(16, 16));
    quitar->setFixedSize(30, 30);
    quitar->setAccessibleName(QStringLiteral("Quitar %1").arg(qs(line.nombre)));
    quitar->setToolTip(QStringLiteral("Quitar del carrito"));
    quitar->setCursor(Qt::PointingHandCursor);
    quitar->setFocusPolicy(Qt::NoFocus);
    Theme::set_role(quitar, StyleRole::danger_icon_button);
    // Holding the index is sound because each change of the cart rebuilds the cards with fresh
    // positions.
    connect(quitar, &QPushButton::clicked, this, [this, index] { quitar_del_carrito(index); });
    layout->addWidget(quitar);
    return card;
}

// To be called after every change of the current cart: the lines, both totals, the parked copy and
// the linked order all follow from here.
void POSModule::update_cart_ui() {
    if (current_index_ < 0 || current_index_ >= static_cast<int>(ventas_activas_.size())) return;
    clear_cart_lines();
    // The cast holds because clear_cart_lines, called just above, gives the new holder a
    // QVBoxLayout.
    auto* lines_layout = static_cast<QVBoxLayout*>(cart_lines_->layout());
    const std::vector<CartLine>& cart = carrito();

    // The early return still saves the tab, which drops the parked copy if no client is chosen. It
    // also means sync_cart_to_order runs only for a cart with lines.
    if (cart.empty()) {
        lines_layout->addSpacing(10);
        auto* empty =
            new EmptyState(cart_lines_, QStringLiteral("Carrito de compras vacío"),
                           QStringLiteral("Busca productos a la izquierda para comenzar la venta."),
                           QStringLiteral("shopping-cart"));
        lines_layout->addWidget(empty);
        lbl_total_usd_->setText(QStringLiteral("TOTAL: %1").arg(qs(format_currency(Money()))));
        show_total_bs(std::nullopt);
        _save_current_settings();
        return;
    }

    for (int index = 0; index < static_cast<int>(cart.size()); ++index)
        lines_layout->addWidget(build_cart_line(index, cart[index]));
    // The exchange resets the mark to -1 as it is read, so a later redraw without a change
    // highlights nothing.
    if (changed_line_ >= 0) reveal_line(std::exchange(changed_line_, -1));
    const Money total = displayed_total(cart);
    lbl_total_usd_->setText(QStringLiteral("TOTAL: %1").arg(qs(format_currency(total))));

    show_total_bs(total);

    _save_current_settings();
    sync_cart_to_order();
}

// Without a value the cart is empty and the amount reads 0,00; an unknown rate takes precedence
// and shows "---" even then.
void POSModule::show_total_bs(std::optional<Money> total) {
    // Has to come first: current_rate also refreshes rate_notice_, which the next two lines show.
    const SaleRate rate = current_rate();
    lbl_tasa_aviso_->setText(rate_notice_);
    lbl_tasa_aviso_->setVisible(!rate_notice_.isEmpty());
    if (!rate.rate.known()) {
        lbl_total_bs_->setText(QStringLiteral("TOTAL Bs: ---"));
        return;
    }
    if (!total) {
        lbl_total_bs_->setText(QStringLiteral("TOTAL Bs: 0,00"));
        return;
    }
    Money bs;
    try {
        // A total of 10 at a rate of 40 gives 400 bolívares.
        bs = *total * rate.rate;
    } catch (const std::exception& e) {
        db_.logger()->error("Error calculando total Bs: {}", e.what());
    }
    lbl_total_bs_->setText(
        QStringLiteral("TOTAL Bs (%1): %2").arg(qs(rate.name), qs(format_currency(bs, false))));
}

void POSModule::reveal_line(int index) {
    auto* list = static_cast<NativeScrollableFrame*>(cart_list_);
    // Guarded because another redraw may delete this card before either timer below fires.
    QPointer<QWidget> line =
        cart_lines_->findChild<QWidget*>(QStringLiteral("cart_line_%1").arg(index));
    if (!line) return;
    Theme::set_role(line, StyleRole::shadow_card);
    // The new line has no place yet: scroll once the layout has given it one.
    QTimer::singleShot(0, this, [list, line] {
        if (!line) return;
        // The scroll area sizes its content now rather than at its next
        // layout pass, so the line has its place to scroll to.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(list->canvas(), &request);
        list->canvas()->ensureWidgetVisible(line, 0, 0);
    });
    // Returns the card to its usual look after the marking time, if it is still there.
    QTimer::singleShot(LINE_MARK_MS, this, [line] {
        if (line) Theme::set_role(line, StyleRole::card);
    });
}

// Takes the whole line out, whatever its quantity.
void POSModule::quitar_del_carrito(int index) {
    std::vector<CartLine>& cart = carrito();
    if (index < 0 || index >= static_cast<int>(cart.size())) return;
    cart.erase(cart.begin() + index);
    update_cart_ui();
    focus_scanner();
}

// Clears only the lines; the tab keeps its client, payment type and method.
void POSModule::vaciar_carrito() {
    if (current_index_ < 0 || current_index_ >= static_cast<int>(ventas_activas_.size())) return;
    carrito().clear();
    update_cart_ui();
}

// Reads the stored rate and the preference afresh on each call and, besides returning the rate,
// leaves the matching notice in rate_notice_. Callers that show the notice have to call this
// first.
SaleRate POSModule::current_rate() {
    std::string preferencia;
    RateInForce vigente;  // missing unless read: no rate is made up
    try {
        const RowRecord config = db_.get_config();
        // A configuration without this key leaves the preference empty, and choose_sale_rate gets
        // it that way.
        if (const Value* v = config.find(config_key::PREFERENCIA_TASA))
            preferencia = v->to_string();
        vigente = db_.get_tasa_vigente();
    } catch (const std::exception& e) {
        db_.logger()->error("Error leyendo tasa: {}", e.what());
    }
    LiveRates live;
    // An empty provider is not called: live keeps its defaults, and choose_sale_rate learns from
    // the flag that there is no live source.
    if (live_rates_) live = live_rates_();
    const SaleRate rate = choose_sale_rate(preferencia, vigente.tasa,
                                           static_cast<bool>(live_rates_), live.usdt, live.euro);
    // A live USDT or euro rate is this run's own: the stored rate's state
    // tells only when the stored rate is the one in use.
    rate_notice_ = rate.rate == vigente.tasa ? rate_notice_of(vigente) : QString();
    return rate;
}

// Turns the state of the stored rate into the cashier's notice. A known rate gives an empty text,
// which in turn hides the label.
QString POSModule::rate_notice_of(const RateInForce& vigente) {
    switch (vigente.estado) {
        case RateState::missing:
            return QStringLiteral(
                "Tasa no disponible: ingrésela con «Actualizar Tasa» en el menú.");
        case RateState::stale:
            // The date is optional even for a stale rate; without one the other text is used. Each
            // arg fills the lowest marker left, so the order is day, month, year, and day 5 of
            // month 3 reads 05/03.
            if (vigente.desde) {
                const auto& d = *vigente.desde;
                return QStringLiteral(
                           "Tasa vencida: rige desde el %1/%2/%3. Actualícela con "
                           "«Actualizar Tasa».")
                    .arg(static_cast<unsigned>(d.day()), 2, 10, QLatin1Char('0'))
                    .arg(static_cast<unsigned>(d.month()), 2, 10, QLatin1Char('0'))
                    .arg(static_cast<int>(d.year()));
            }
            return QStringLiteral("Tasa sin fecha de vigencia: verifíquela con «Actualizar Tasa».");
        case RateState::known:
            break;
    }
    return {};
}

// --- payment methods and parked copies ------------------------------------------

void POSModule::refresh_payment_methods() {
    // Read into a local list first, so a failed read leaves the known methods and the combo
    // untouched.
    std::vector<MetodoPagoRow> metodos;
    try {
        metodos = db_.get_metodos_pago(true);
    } catch (const std::exception& e) {
        db_.logger()->error("Error al refrescar métodos: {}", e.what());
        return;
    }
    metodos_pago_ = std::move(metodos);
    // Kept before the combo is cleared, both to select the same method again and to see below
    // whether it is gone.
    const QString shown = combo_metodo_->currentText();
    // The earlier value is put back afterwards rather than plain false, so a call made during
    // construction would not end that phase early.
    const bool was_building = building_;
    building_ = true;  // refilling is no choice of the cashier
    combo_metodo_->clear();
    if (metodos_pago_.empty()) combo_metodo_->addItem(QStringLiteral("Efectivo"));
    for (const MetodoPagoRow& m : metodos_pago_) combo_metodo_->addItem(qs(m.metodo_pago_nombre));
    const int again = combo_metodo_->findText(shown);
    combo_metodo_->setCurrentIndex(again >= 0 ? again : 0);
    building_ = was_building;
    // The refill ran with saving held back. If the method shown has disappeared, the first one
    // took its place and the tab has to be told here.
    if (combo_metodo_->currentText() != shown) _save_current_settings();
}

// Copies the payment type, method and client from the widgets into the current tab and parks it.
// The widgets are the source, so code that changes the tab directly must update them first.
void POSModule::_save_current_settings() {
    if (loading_tab_ || building_) return;
    if (current_index_ < 0 || current_index_ >= static_cast<int>(ventas_activas_.size())) return;
    SaleTab& tab = current_tab();
    if (btn_credito_) tab.tipo_pago = btn_credito_->isChecked() ? "Crédito" : "Contado";
    if (combo_metodo_ && combo_metodo_->currentIndex() >= 0)
        tab.metodo_pago = combo_metodo_->currentText().toStdString();
    if (btn_cliente_) {
        const std::string cliente = btn_cliente_->text().toStdString();
        if (tab.cliente != cliente) {
            tab.cliente = cliente;
            // The client's name is the tab's title, so the row is redrawn, but only when the name
            // really changed.
            render_tabs();
        }
    }
    _persist_active_sale(tab);
}

// All or nothing: if the read or the parsing of any copy fails, the list comes back empty and the
// constructor opens a fresh tab.
std::vector<SaleTab> POSModule::_load_parked_sales() {
    std::vector<SaleTab> tabs;
    try {
        const ParkedCarts parked = db_.get_temp_carts(user_id_);
        // A refused read is turned into an exception so that it shares the handling of a copy that
        // cannot be parsed.
        if (!parked.result.ok) throw std::runtime_error(parked.result.message);
        for (const TempCartRow& row : parked.carts)
            tabs.push_back(nlohmann::json::parse(row.carrito_data).get<SaleTab>());
    } catch (const std::exception& e) {
        db_.logger()->error("Error cargando ventas recuperadas: {}", e.what());
        return {};
    }
    return tabs;
}

// Keeps the store in step with one tab: a tab with lines or a client is saved under the user and
// its id, and otherwise its copy is deleted, so an empty sale does not come back at the next
// opening.
void POSModule::_persist_active_sale(const SaleTab& tab) {
    const std::int64_t id = tab.id;
    try {
        if (!tab.carrito.empty() || tab.client_chosen()) {
            // Invalid text bytes are replaced rather than losing the sale.
            const std::string text =
                nlohmann::json(tab).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            // Thrown only to reach the catch below, which logs it. The sale goes on in memory and
            // the next change tries to store it again.
            if (const Result r = db_.save_temp_cart(user_id_, id, text); !r.ok)
                throw std::runtime_error("no se pudo guardar la venta #" + std::to_string(id) +
                                         ": " + r.message);
        } else if (const Result r = db_.delete_temp_cart(user_id_, id); !r.ok) {
            throw std::runtime_error("no se pudo borrar la venta #" + std::to_string(id) + ": " +
                                     r.message);
        }
    } catch (const std::exception& e) {
        db_.logger()->error("Error persistiendo venta: {}", e.what());
    }
}

}  // namespace pos
