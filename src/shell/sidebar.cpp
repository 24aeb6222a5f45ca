/*
 * Builds the shell's side menu from a fixed table, filtered by the user's role and the module
 * switches in the configuration. The constructor lays out the fixed parts first and then fills the
 * list, because refreshing needs the scroll area and layout to exist. A click on an entry asks the
 * shell for the screen and then rebuilds the list with that entry highlighted. Buttons and labels
 * are styled from one open/collapsed flag, reapplied after each rebuild and toggle. Rates are
 * pushed in by the shell and remembered here, so a collapsed menu can show them again when it
 * opens.
 */
#include "shell/sidebar.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/auth.h"
#include "core/base/config_keys.h"
#include "core/database_manager.h"
#include "shell/app_pos.h"
#include "ui/icon_renderer.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

// The condition under which a table row appears; menu_entries turns each value into a test of the
// role, a module switch or both.
enum class When { Always, Restaurante, Panaderia, AdminLicoreria, Admin };

// Holds plain literals so the table can be a constant array; menu_entries converts them to QString
// for the rows it keeps.
struct TableRow {
    const char* text;
    const char* icon;
    ScreenKind kind;
    When when;
    const char* object_name;
};

// The menu table, in its order.
const TableRow MENU_TABLE[] = {
    {"Inicio", "house", ScreenKind::Dashboard, When::Always, "menu_inicio"},
    {"Ventas (POS)", "shopping-cart", ScreenKind::Pos, When::Always, "menu_pos"},
    {"Caja Virtual", "banknote", ScreenKind::Caja, When::Always, "menu_caja"},
    {"Inventario", "package", ScreenKind::Inventory, When::Always, "menu_inventario"},
    {"Restaurante", "utensils", ScreenKind::Restaurant, When::Restaurante, "menu_restaurante"},
    {"Panadería", "chef-hat", ScreenKind::Bakery, When::Panaderia, "menu_panaderia"},
    {"Clientes", "user", ScreenKind::Clients, When::Always, "menu_clientes"},
    {"CxC", "credit-card", ScreenKind::Cxc, When::Always, "menu_cxc"},
    {"Reportes", "chart-column", ScreenKind::Reports, When::Always, "menu_reportes"},
    {"Licorería", "beer", ScreenKind::LiquorStore, When::AdminLicoreria, "menu_licoreria"},
    {"Categorías", "layers", ScreenKind::Categories, When::Admin, "menu_categorias"},
    {"Usuarios", "users", ScreenKind::Users, When::Admin, "menu_usuarios"},
    {"Configuración", "settings", ScreenKind::Config, When::Admin, "menu_configuracion"},
};

// An entry is 45 pixels high where the whole menu fits so; on a shorter
// screen every entry gives up the same, down to this, before the list scrolls.
constexpr int ENTRY_HEIGHT = 45;
// With 13 entries, this height and the tight spacing need 13 * 28 + 12 * 2 = 388 pixels; with less
// room than that the list scrolls.
constexpr int MIN_ENTRY_HEIGHT = 28;
constexpr int ENTRY_SPACING = 4;
constexpr int TIGHT_ENTRY_SPACING = 2;
constexpr int MENU_MARGIN = 4;

// Half away from zero, as the stored rate reads back and the sync box shows it.
QString two_decimals(Rate rate) { return QString::fromStdString(rate.to_string(2)); }

// The dollar rate, never made up: without one the line says so (in the
// warning colour the label has).
QString bcv_text(Rate rate) {
    return rate.known() ? QStringLiteral("BCV: %1 Bs/$").arg(two_decimals(rate))
                        : QStringLiteral("Tasa no disponible");
}

}  // namespace

// Tests run from cheap to costly: absent, null and empty values are rejected first, then the two
// spellings of true are accepted, and the rest is judged as a number. So "0" is not set, while 1
// or any other nonzero number is.
bool config_flag(const RowRecord& config, const std::string& key) {
    const Value* v = config.find(key);
    if (!v || v->is_null()) return false;
    const std::string text = v->to_string();
    if (text.empty()) return false;
    if (text == "true" || text == "True") return true;
    try {
        // A value that to_double rejects with a standard exception counts as not set, so an odd
        // configuration value hides a module instead of stopping the menu.
        return v->to_double() != 0.0;
    } catch (const std::exception&) {
        return false;
    }
}

// Walks the table once, so the result keeps its order and gaps close up. With an empty config a
// normal user gets the seven Always rows and an administrator ten, since the plain Admin rows need
// no switch.
std::vector<MenuEntry> menu_entries(const RowRecord& config, bool is_admin) {
    std::vector<MenuEntry> out;
    for (const TableRow& row : MENU_TABLE) {
        bool shown = true;
        switch (row.when) {
            case When::Always:
                break;
            case When::Restaurante:
                shown = config_flag(config, config_key::MOD_RESTAURANTE);
                break;
            case When::Panaderia:
                shown = config_flag(config, config_key::MOD_PANADERIA);
                break;
            case When::AdminLicoreria:
                // Needs both conditions: the module switch alone does not show this entry to a
                // user who is not an administrator.
                shown = is_admin && config_flag(config, config_key::MOD_LICORERIA);
                break;
            case When::Admin:
                shown = is_admin;
                break;
        }
        if (shown) out.push_back({qs(row.text), qs(row.icon), row.kind, qs(row.object_name)});
    }
    return out;
}

// Searches the whole table without looking at role or switches, so it also gives the text of an
// entry that is currently hidden.
QString menu_text(ScreenKind kind) {
    for (const TableRow& row : MENU_TABLE)
        if (row.kind == kind) return qs(row.text);
    return {};
}

Sidebar::Sidebar(QWidget* parent, AppPOS& app, AuthSystem& auth, DatabaseManager& db,
                 IconRenderer& icon_factory)
    : QFrame(parent), app_(app), auth_(auth), db_(db), icon_factory_(icon_factory) {
    setObjectName("sidebar");
    // The rates come from the shell (update_tasa); none is known until then.
    build_ui();
    // Must follow build_ui, which creates the scroll area, list and layout that refresh_menu uses
    // without checking.
    refresh_menu();
}

QPixmap Sidebar::get_icon(const QString& name, int size, const QString& color) {
    return icon_factory_.get_icon(name, size, QColor(color));
}

void Sidebar::build_ui() {
    setFixedWidth(expanded_width);
    Theme::set_role(this, StyleRole::bar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header: title and the collapse toggle.
    auto* header = new QWidget(this);
    header->setObjectName("sidebar_header");
    header->setFixedHeight(70);
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(15, 0, 10, 0);
    title_ = make_label(header, QStringLiteral("MENÚ POS"), StyleRole::text_label, 18, true,
                        "lbl_menu_title");
    hl->addWidget(title_);
    hl->addStretch(1);
    toggle_ = new QPushButton(header);
    toggle_->setObjectName("btn_toggle_sidebar");
    toggle_->setFixedSize(35, 35);
    toggle_->setCursor(Qt::PointingHandCursor);
    Theme::set_role(toggle_, StyleRole::tool_button);
    connect(toggle_, &QPushButton::clicked, this, &Sidebar::toggle_sidebar);
    hl->addWidget(toggle_);
    layout->addWidget(header);

    // The menu list takes all the height between header and footer.
    auto* scroll = menu_scroll_ = new QScrollArea(this);
    scroll->setObjectName("sidebar_menu");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::set_role(scroll, StyleRole::transparent);
    menu_list_ = new QWidget(scroll);
    menu_list_->setObjectName("sidebar_menu_list");
    Theme::set_role(menu_list_, StyleRole::page);
    menu_layout_ = new QVBoxLayout(menu_list_);
    menu_layout_->setContentsMargins(8, MENU_MARGIN, 8, MENU_MARGIN);
    menu_layout_->setSpacing(ENTRY_SPACING);
    // The trailing stretch takes the spare height and keeps the entries at the top; refresh_menu
    // inserts from index 0, so the stretch stays last.
    menu_layout_->addStretch(1);
    scroll->setWidget(menu_list_);
    // The height for the entries is that of the viewport, so its resize events, not those of the
    // sidebar, trigger fit_entries.
    scroll->viewport()->installEventFilter(this);
    layout->addWidget(scroll, 1);

    // Footer: separator, rates, rate button, logout.
    auto* sep = new QFrame(this);
    sep->setObjectName("sidebar_separator");
    sep->setFixedHeight(1);
    Theme::set_role(sep, StyleRole::separator);
    layout->addWidget(sep);

    auto* footer = new QWidget(this);
    footer->setObjectName("sidebar_footer");
    auto* fl = new QVBoxLayout(footer);
    fl->setContentsMargins(8, 10, 8, 10);
    fl->setSpacing(6);
    rate_block_ = new QWidget(footer);
    rate_block_->setObjectName("rate_block");
    auto* rl = new QVBoxLayout(rate_block_);
    rl->setContentsMargins(4, 0, 0, 0);
    rl->setSpacing(2);
    // Adds each label to the rate block as it creates it, so the order of the calls below is the
    // order on screen.
    auto make_rate = [&](const char* name, StyleRole role, const QString& text) {
        QLabel* l = make_label(rate_block_, text, role, 12, true, name);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        rl->addWidget(l);
        return l;
    };
    lbl_bcv_ = make_rate("lbl_tasa_bcv", StyleRole::warning_label, bcv_text(tasa_val_));
    lbl_euro_ = make_rate("lbl_tasa_euro", StyleRole::info_label, QStringLiteral("EURO: ---"));
    lbl_usdt_ = make_rate("lbl_tasa_usdt", StyleRole::success_label, QStringLiteral("USDT: ---"));
    fl->addWidget(rate_block_);

    btn_tasa_ = new QPushButton(QStringLiteral("Actualizar Tasa"), footer);
    btn_tasa_->setObjectName("btn_actualizar_tasa");
    btn_tasa_->setAccessibleName(QStringLiteral("Actualizar Tasa"));
    btn_tasa_->setToolTip(QStringLiteral("Actualizar Tasa"));
    btn_tasa_->setFixedHeight(35);
    btn_tasa_->setFont(Theme::font(11, true));
    btn_tasa_->setCursor(Qt::PointingHandCursor);
    Theme::set_role(btn_tasa_, StyleRole::outline_tool_button);
    connect(btn_tasa_, &QPushButton::clicked, this, [this] { app_.update_tasa_ui(); });
    fl->addWidget(btn_tasa_);

    btn_logout_ = new QPushButton(QStringLiteral("Cerrar Sesión"), footer);
    btn_logout_->setObjectName("btn_cerrar_sesion");
    btn_logout_->setAccessibleName(QStringLiteral("Cerrar Sesión"));
    btn_logout_->setToolTip(QStringLiteral("Cerrar Sesión"));
    btn_logout_->setFixedHeight(40);
    btn_logout_->setFont(Theme::font(12, true));
    btn_logout_->setCursor(Qt::PointingHandCursor);
    btn_logout_->setIcon(QIcon(get_icon(QStringLiteral("log-out"), 20, QStringLiteral("white"))));
    Theme::set_role(btn_logout_, StyleRole::danger_tool_button);
    // The shell tears the sidebar down: let this click finish first.
    connect(btn_logout_, &QPushButton::clicked, this, [this] {
        // The queued call runs later, so it holds a guarded pointer to the shell. It is posted to
        // the shell and not to the sidebar, so it does not depend on the sidebar still existing.
        QPointer<AppPOS> app(&app_);
        QMetaObject::invokeMethod(
            &app_,
            [app] {
                if (app) app->show_login();
            },
            Qt::QueuedConnection);
    });
    fl->addWidget(btn_logout_);
    layout->addWidget(footer);

    // No entries exist yet, so this sets only the header, footer and width; refresh_menu applies
    // the state again once it has made the buttons.
    apply_open_state();
}

bool Sidebar::eventFilter(QObject* watched, QEvent* event) {
    // Only observes: the event is still passed on, so the viewport handles its resize as usual.
    if (watched == menu_scroll_->viewport() && event->type() == QEvent::Resize) fit_entries();
    return QFrame::eventFilter(watched, event);
}

// Picks the spacing first, then shares what is left. With 13 entries the full size needs 13 * 45 +
// 12 * 4 = 633 pixels. In a room of 500 the spacing drops to 2 and each entry gets (500 - 24) / 13
// = 36 pixels.
void Sidebar::fit_entries() {
    const int count = static_cast<int>(menu_buttons_.size());
    // The viewport can be resized before the first entries are made; this also keeps the division
    // below from dividing by zero.
    if (count == 0) return;
    const int room = menu_scroll_->viewport()->height() - 2 * MENU_MARGIN;
    const int spacing = count * ENTRY_HEIGHT + (count - 1) * ENTRY_SPACING <= room
                            ? ENTRY_SPACING
                            : TIGHT_ENTRY_SPACING;
    const int height =
        std::clamp((room - (count - 1) * spacing) / count, MIN_ENTRY_HEIGHT, ENTRY_HEIGHT);
    menu_layout_->setSpacing(spacing);
    for (QPushButton* b : menu_buttons_) b->setFixedHeight(height);
}

// Rebuilds all entries from the current configuration and role, so a changed switch or user shows
// at the next call. The active entry is matched by its text; a text that no shown entry has leaves
// none highlighted.
void Sidebar::refresh_menu(const QString& active) {
    active_ = active;
    // Rebuilt in place: a list that has to scroll stays where it was.
    const int scrolled = menu_scroll_->verticalScrollBar()->value();
    for (QPushButton* b : menu_buttons_) {
        menu_layout_->removeWidget(b);
        // Deletion is deferred, so the old button is hidden at once or it would still be drawn
        // over its replacement.
        b->hide();
        b->deleteLater();  // may be the button whose click is running
    }
    menu_buttons_.clear();

    RowRecord config;
    try {
        config = db_.get_config();
    } catch (const std::exception&) {
        // Without the configuration only the entries every user sees.
    }
    int pos = 0;
    for (const MenuEntry& e : menu_entries(config, auth_.is_admin())) {
        const bool is_active = e.text == active;
        auto* b = new QPushButton(menu_list_);
        b->setObjectName(e.object_name);
        // Collapsing clears the button's visible text; this property keeps it for apply_open_state
        // to restore, while the tooltip and accessible name still identify the icon.
        b->setProperty("full_text", e.text);
        b->setAccessibleName(e.text);
        b->setToolTip(e.text);
        b->setFont(Theme::font(13, is_active));
        b->setCursor(Qt::PointingHandCursor);
        b->setIcon(QIcon(
            get_icon(e.icon, 20,
                     is_active ? QStringLiteral("white") : QString::fromUtf8(Theme::TEXT_MUTED))));
        b->setIconSize(QSize(20, 20));
        Theme::set_role(b, is_active ? StyleRole::current_nav_button : StyleRole::nav_button);
        // A screen that is not built yet keeps its place, greyed out.
        b->setEnabled(app_.has_screen(e.kind));
        // Copied because the handler runs long after the loop's entry is gone.
        const ScreenKind kind = e.kind;
        const QString text = e.text;
        connect(b, &QPushButton::clicked, this, [this, kind, text] {
            // Showing a screen may destroy this sidebar, so the menu is refreshed only if it still
            // exists afterwards.
            QPointer<Sidebar> self(this);
            app_.show_screen(kind);
            if (self) self->refresh_menu(text);
        });
        menu_layout_->insertWidget(pos++, b);
        menu_buttons_.append(b);
    }
    // The new buttons have neither a height nor a text yet: the first call sets the height, the
    // second the text and width for the open or collapsed state.
    fit_entries();
    apply_open_state();
    // Lays the new entries out now, before the scroll position is put back; the scroll bar limits
    // the value to its range if the list has become shorter.
    menu_layout_->activate();
    menu_scroll_->verticalScrollBar()->setValue(scrolled);
}

// Derives every width, text and icon from sidebar_is_open_ alone, so it can be repeated at any
// time with the same result.
void Sidebar::apply_open_state() {
    const bool open = sidebar_is_open_;
    setFixedWidth(open ? expanded_width : collapsed_width);
    title_->setVisible(open);
    const QString toggle_text =
        open ? QStringLiteral("Contraer menú") : QStringLiteral("Expandir menú");
    toggle_->setIcon(
        QIcon(get_icon(open ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"), 20,
                       QString::fromUtf8(Theme::TEXT_SECONDARY))));
    toggle_->setToolTip(toggle_text);
    toggle_->setAccessibleName(toggle_text);
    for (QPushButton* b : menu_buttons_) {
        if (open) {
            b->setText(b->property("full_text").toString());
            // Undoes the setFixedWidth of the collapsed state, which sets both minimum and
            // maximum; resetting only one would leave the button limited to 45 pixels.
            b->setMinimumWidth(0);
            b->setMaximumWidth(QWIDGETSIZE_MAX);
        } else {
            b->setText(QString());
            b->setFixedWidth(45);
        }
    }
    rate_block_->setVisible(open);
    // A collapsed menu is too narrow for a bar beside its icons; the wheel still scrolls it.
    menu_scroll_->setVerticalScrollBarPolicy(open ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (open) {
        btn_tasa_->setText(QStringLiteral("Actualizar Tasa"));
        btn_tasa_->setIcon(QIcon());
        btn_logout_->setText(QStringLiteral("Cerrar Sesión"));
        btn_logout_->setMinimumWidth(0);
        btn_logout_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        btn_tasa_->setText(QString());
        btn_tasa_->setIcon(
            QIcon(get_icon(QStringLiteral("refresh-cw"), 20, QString::fromUtf8(Theme::PRIMARY))));
        btn_logout_->setText(QString());
        btn_logout_->setFixedWidth(45);
    }
}

void Sidebar::toggle_sidebar() {
    sidebar_is_open_ = !sidebar_is_open_;
    apply_open_state();
    // While collapsed, update_tasa stores rates without touching the labels, so passing the stored
    // values back in brings the labels up to date on opening.
    update_tasa(tasa_val_, usdt_val_, euro_val_);
}

// Stores before checking the open state, so rates that arrive while collapsed are not lost. The
// dollar rate is always replaced, even by an unknown one, which then shows as unavailable; the
// other two change only when given.
void Sidebar::update_tasa(Rate tasa, std::optional<Rate> usdt, std::optional<Rate> euro) {
    tasa_val_ = tasa;
    if (usdt) usdt_val_ = *usdt;
    if (euro) euro_val_ = *euro;
    if (!sidebar_is_open_) return;
    lbl_bcv_->setText(bcv_text(tasa_val_));
    lbl_euro_->setText(euro_val_.known()
                           ? QStringLiteral("EURO: %1 Bs/€").arg(two_decimals(euro_val_))
                           : QStringLiteral("EURO: ---"));
    lbl_usdt_->setText(usdt_val_.known()
                           ? QStringLiteral("USDT: %1 Bs/$").arg(two_decimals(usdt_val_))
                           : QStringLiteral("USDT: ---"));
}

}  // namespace pos
