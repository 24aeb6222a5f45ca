/*
 * Runs the first set-up as a wizard of three tabs: company data, optional modules and a closing
 * page. The tables FIELDS and MODULES drive it: building the tabs creates one entry or switch per
 * row and records it with its configuration key in entries_ or switches_, and loading, checking
 * and saving work through those two lists. The footer buttons move between the tabs, and the next
 * button checks the company data before leaving the first one. On the last tab it calls
 * finish_setup(), which writes all values in one store call and emits completed() only if that
 * succeeds.
 */
#include "modules/welcome/welcome_module.h"

#include <algorithm>
#include <array>
#include <exception>

#include <spdlog/logger.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/auth.h"
#include "core/base/config_keys.h"
#include "core/database_manager.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"
#include "ui/toggle_switch.h"
#include "ui/ui_components.h"

namespace pos {

// One text field of tab 1. `key` is the configuration key the value is read from and written to,
// and also the end of the entry's object name, so changing it changes both.
struct WelcomeField {
    const char* key;
    const char* label;
    const char* icon;
};

// One switch of tab 2. `key` names the stored value and also completes the object names "tile_..."
// and "switch_...".
struct WelcomeModuleChoice {
    const char* key;
    const char* title;
    const char* description;
    const char* icon;
};

namespace {

// Tab 1, in the order the fields are shown and written.
constexpr std::array<WelcomeField, 6> FIELDS = {{
    {config_key::EMPRESA_NOMBRE, "Nombre de la Empresa / Negocio", "building"},
    {config_key::EMPRESA_RIF, "RIF / Identificación Fiscal", "fingerprint"},
    {config_key::EMPRESA_TELEFONO, "Teléfono de Contacto", "phone"},
    {config_key::EMPRESA_EMAIL, "Correo Electrónico", "mail"},
    {config_key::EMPRESA_DIRECCION, "Dirección Fiscal", "map-pin"},
    {config_key::ADMIN_PASSWORD, "Contraseña Maestra de Acceso", "lock"},
}};

// Tab 2, in the order the switches are shown and written.
constexpr std::array<WelcomeModuleChoice, 3> MODULES = {{
    {config_key::MOD_LICORERIA, "Licorería & Depósitos",
     "Gestión especializada de inventario de licores, depósitos y entregas diferidas.", "beer"},
    {config_key::MOD_PANADERIA, "Panadería & Producción",
     "Control de recetas, escandallos, costos de insumos y órdenes de producción.", "chef-hat"},
    {config_key::MOD_RESTAURANTE, "Restaurante & Mesas",
     "Gestión visual de mesas, comandas, unión de cuentas y propinas.", "utensils"},
}};

// Matched by position with the pages array in build_ui, so both have to be reordered together. The
// number in front is added there and does not belong here.
constexpr const char* TAB_NAMES[] = {"Datos de Empresa", "Activar Módulos", "Finalizar"};
// Counted by char_count on the trimmed name, so blanks around it do not help: " ab " counts as 2
// and is refused.
constexpr int MIN_NAME_LENGTH = 3;
// The card's margin all round; a wizard lower than ROOMY_HEIGHT (a laptop
// screen) gives up some above and below so that no page has to scroll.
constexpr int CARD_MARGIN = 40;
constexpr int TIGHT_MARGIN = 16;
// At a height of 719 the margins above and below drop from 40 to 16, which gives the card 48 px
// more; at 720 they are back to 40.
constexpr int ROOMY_HEIGHT = 720;

// The parent owns the label, so callers only have to place it in a layout.
QLabel* make_icon(const QPixmap& pixmap, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    Theme::set_role(label, StyleRole::icon_label);
    return label;
}

// Characters, not UTF-16 units: "ñ" or an emoji counts once.
int char_count(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

// The finish box repeats the login the store has just made: the company
// e-mail (as typed) and, when one was typed, the new password.
QString finish_text(const QString& email, bool new_password) {
    const QString done = QStringLiteral("¡Configuración completada!");
    // With neither value typed the login is unchanged, so there is nothing to repeat.
    if (email.isEmpty() && !new_password) return done;
    // Each half falls back on its own: an e-mail without a new password gives the new user name
    // together with "su contraseña de siempre".
    const QString user = email.isEmpty() ? QStringLiteral("con su usuario de siempre")
                                         : QStringLiteral("con el usuario \"%1\"").arg(email);
    const QString password =
        new_password ? QStringLiteral("la Contraseña Maestra de Acceso que acaba de elegir")
                     : QStringLiteral("su contraseña de siempre");
    // Both values go into one arg() call, which replaces %1 and %2 in a single pass. Chained calls
    // would also replace a "%2" that happened to be part of the e-mail typed by the user.
    return done + QStringLiteral("\n\nDesde ahora el administrador inicia sesión %1 y %2.")
                      .arg(user, password);
}

}  // namespace

WelcomeModule::WelcomeModule(QWidget* parent, DatabaseManager& db)
    : QWidget(parent), db_(db), icon_factory_(20, QColor(Qt::white)) {
    setObjectName("welcome_module");
    // Drawn over the content frame's own frame and corners: the same ones.
    setAttribute(Qt::WA_StyledBackground);
    Theme::set_role(this, StyleRole::panel);
    set_icon_factory(this, &icon_factory_);
    // Fills entries_, which load_config then walks through; in the opposite order it would find no
    // entries and leave the fields blank.
    build_ui();
    load_config();
}

void WelcomeModule::build_ui() {
    // This becomes the widget's own layout, the one resizeEvent reaches through layout() to change
    // the margins.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(CARD_MARGIN, CARD_MARGIN, CARD_MARGIN, CARD_MARGIN);
    auto* card = new QWidget(this);
    card->setObjectName("welcome_card");
    Theme::set_role(card, StyleRole::panel);
    outer->addWidget(card);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 20);
    layout->setSpacing(15);
    layout->addWidget(build_header(card));

    tabview_ = new QTabWidget(card);
    tabview_->setObjectName("tabview_setup");
    tabview_->tabBar()->setFont(Theme::font(Theme::FONT_SIZE_NORMAL, true));
    tabview_->tabBar()->setExpanding(false);
    tabview_->tabBar()->setDrawBase(false);
    Theme::set_role(tabview_, StyleRole::tab_view);
    // The pages are built from left to right without a parent; addTab then makes the tab widget
    // their owner. Their positions give the titles, so i = 0 becomes "1. Datos de Empresa", and
    // next_step relies on the company page being at index 0.
    QWidget* pages[] = {build_company_tab(), build_modules_tab(), build_finish_tab()};
    for (int i = 0; i < 3; ++i)
        tabview_->addTab(pages[i], QStringLiteral("%1. %2").arg(i + 1).arg(qs(TAB_NAMES[i])));
    tabview_->setCurrentIndex(0);
    auto* tabs_row = new QHBoxLayout();
    tabs_row->setContentsMargins(20, 0, 20, 0);
    tabs_row->addWidget(tabview_);
    // The stretch gives the tabs all the height that the header and the footer leave.
    layout->addLayout(tabs_row, 1);

    auto* footer = build_footer(card);
    layout->addWidget(footer);
}

void WelcomeModule::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Takes the height from the event, which is the new size. Only the margins above and below
    // change; the sides keep 40 at any height.
    const int above = event->size().height() < ROOMY_HEIGHT ? TIGHT_MARGIN : CARD_MARGIN;
    layout()->setContentsMargins(CARD_MARGIN, above, CARD_MARGIN, above);
}

QWidget* WelcomeModule::build_header(QWidget* parent) {
    auto* band = new QWidget(parent);
    band->setObjectName("welcome_header");
    band->setFixedHeight(100);
    Theme::set_role(band, StyleRole::banner);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(30, 0, 30, 0);
    row->setSpacing(20);
    row->addWidget(
        make_icon(icon_factory_.get_icon(QStringLiteral("rocket"), 48, Qt::white), band));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    // With its twin below the texts, this stretch centres the two lines in the 100 px band.
    texts->addStretch(1);
    texts->addWidget(make_label(band, QStringLiteral("Bienvenido a Velmora POS"),
                                StyleRole::inverse_label, 32, true));
    texts->addWidget(make_label(band, QStringLiteral("Asistente de Configuración Inicial"),
                                StyleRole::inverse_secondary_label, 16, false));
    texts->addStretch(1);
    row->addLayout(texts, 1);
    return band;
}

QWidget* WelcomeModule::build_company_tab() {
    auto* page = new NativeScrollableFrame(nullptr, QLatin1String(Theme::BG_PRIMARY));
    page->setObjectName("tab_datos_empresa");
    auto* layout = new QVBoxLayout(page->inner);
    layout->setContentsMargins(20, 15, 20, 15);
    layout->setSpacing(12);
    layout->addWidget(make_label(page->inner, QStringLiteral("Información del Negocio"),
                                 StyleRole::primary_label, 18, true));

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(30);
    grid->setVerticalSpacing(14);
    // Equal stretch keeps both columns the same width whatever they hold. The six fields fill
    // three rows: index 3, the e-mail, goes to row 3 / 2 = 1 and column 3 % 2 = 1.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Two columns, filled row by row.
    for (int i = 0; i < static_cast<int>(FIELDS.size()); ++i)
        grid->addLayout(build_field(FIELDS[static_cast<std::size_t>(i)], page->inner), i / 2,
                        i % 2);
    // build_field has just appended the entries in the order of FIELDS, so the last one is the
    // master password. A field added after it in that table would be masked in its place, and the
    // password would be shown in the clear.
    entries_.back().second->setEchoMode(QLineEdit::Password);
    entries_.back().second->setPlaceholderText(QStringLiteral("Al menos 8 caracteres"));
    Theme::set_role(entries_.back().second, StyleRole::password_entry);
    layout->addLayout(grid);
    // The store makes these two the administrator's login: said before it
    // happens, so the next start does not lock the newcomer out.
    QLabel* login_rule = make_label(
        page->inner,
        QStringLiteral("Importante: al terminar este asistente, el administrador inicia sesión con "
                       "el Correo Electrónico de la empresa como usuario y con esta Contraseña "
                       "Maestra de Acceso. El usuario y la contraseña que usó hasta ahora dejan "
                       "de servir."),
        StyleRole::warning_label, 12, true, "lbl_aviso_acceso");
    login_rule->setWordWrap(true);
    layout->addWidget(login_rule);
    layout->addStretch(1);
    return page;
}

// Returns a layout, which cannot own widgets, so the icon, caption and entry get `parent` as their
// owner. The same label serves as the visible caption and is handed to make_entry.
QLayout* WelcomeModule::build_field(const WelcomeField& f, QWidget* parent) {
    auto* field = new QVBoxLayout();
    field->setSpacing(6);
    auto* caption = new QHBoxLayout();
    caption->setSpacing(6);
    const QColor icon_colour = theme_color(Theme::TEXT_SECONDARY);
    caption->addWidget(
        make_icon(icon_factory_.get_icon(QLatin1String(f.icon), 16, icon_colour), parent));
    const QString label = qs(f.label);
    caption->addWidget(make_label(parent, label, StyleRole::secondary_label, 12, true));
    caption->addStretch(1);
    field->addLayout(caption);
    // A named string keeps the characters behind c_str() alive while make_entry uses them.
    const std::string name = std::string("entry_") + f.key;
    QLineEdit* entry = make_entry(parent, name.c_str(), label);
    field->addWidget(entry);
    // From here on the entry is reached by its key: load_config, field_text and finish_setup all
    // go through this list, and its order is the order of writing.
    entries_.emplace_back(f.key, entry);
    return field;
}

QWidget* WelcomeModule::build_modules_tab() {
    // Scrolls rather than squeezing the cards on a small screen.
    auto* frame = new NativeScrollableFrame(nullptr, QLatin1String(Theme::BG_PRIMARY));
    frame->setObjectName("tab_activar_modulos");
    // The content goes into the inner widget, while the frame around it is what the tab widget
    // receives.
    QWidget* page = frame->inner;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 15, 20, 15);
    layout->setSpacing(8);
    layout->addWidget(make_label(page, QStringLiteral("Personalización de Módulos"),
                                 StyleRole::primary_label, 20, true));
    layout->addWidget(make_label(
        page,
        QStringLiteral(
            "Active solo las funciones que su negocio necesita para mantener la interfaz limpia."),
        StyleRole::secondary_label, 13, false));
    layout->addSpacing(10);

    auto* cards = new QHBoxLayout();
    cards->setSpacing(20);
    // The same stretch for each tile shares the width evenly. The loop also fixes the order of
    // switches_, as each tile appends its own.
    for (const WelcomeModuleChoice& m : MODULES) cards->addWidget(build_module_tile(m, page), 1);
    layout->addLayout(cards);
    layout->addStretch(1);
    return frame;
}

QWidget* WelcomeModule::build_module_tile(const WelcomeModuleChoice& m, QWidget* parent) {
    auto* tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("tile_") + QLatin1String(m.key));
    Theme::set_role(tile, StyleRole::tile);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(15, 12, 15, 12);
    column->setSpacing(6);
    const QColor icon_colour = theme_color(Theme::PRIMARY);
    column->addWidget(
        make_icon(icon_factory_.get_icon(QLatin1String(m.icon), 48, icon_colour), tile), 0,
        Qt::AlignHCenter);
    const QString title = qs(m.title);
    column->addWidget(make_label(tile, title, StyleRole::text_label, 15, true), 0,
                      Qt::AlignHCenter);
    auto* description = make_label(tile, qs(m.description), StyleRole::secondary_label, 12, false);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    // This width and the one passed to heightForWidth must stay equal. If the label were made
    // narrower than the width measured, the text would wrap into more lines than the minimum
    // height allows for.
    description->setFixedWidth(200);
    // Layouts take a wrapped label's one-line hint; it needs all its lines.
    description->setMinimumHeight(description->heightForWidth(200));
    column->addWidget(description, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* toggle = new ToggleSwitch(QStringLiteral("ACTIVAR"), tile);
    toggle->setObjectName(QStringLiteral("switch_") + QLatin1String(m.key));
    // The visible text is "ACTIVAR" on each switch, so the accessible name adds the module's title
    // to tell them apart.
    toggle->setAccessibleName(QStringLiteral("Activar ") + title);
    toggle->setFont(Theme::font(12, true));
    column->addWidget(toggle, 0, Qt::AlignHCenter);
    // finish_setup reads the switch through this list. Nothing sets it from the stored
    // configuration.
    switches_.emplace_back(m.key, toggle);
    return tile;
}

// Holds only an icon and texts and records no control. Reaching this page stores nothing; that
// happens when the next button is pressed on it.
QWidget* WelcomeModule::build_finish_tab() {
    auto* page = new QWidget();
    page->setObjectName("tab_finalizar");
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(make_icon(icon_factory_.get_icon(QStringLiteral("circle-check"), 96,
                                                       theme_color(Theme::SUCCESS)),
                                page),
                      0, Qt::AlignHCenter);
    layout->addWidget(make_label(page, QStringLiteral("¡Configuración Exitosa!"),
                                 StyleRole::text_label, 28, true),
                      0, Qt::AlignHCenter);
    layout->addWidget(
        make_label(page, QStringLiteral("Bienvenido a la nueva era de gestión para su negocio."),
                   StyleRole::secondary_label, 16, false),
        0, Qt::AlignHCenter);
    layout->addWidget(
        make_label(page, QStringLiteral("Haga clic en 'Finalizar' para acceder al Dashboard."),
                   StyleRole::muted_label, 14, false),
        0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QWidget* WelcomeModule::build_footer(QWidget* parent) {
    auto* footer = new QWidget(parent);
    footer->setObjectName("welcome_footer");
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 0, 20, 0);
    btn_anterior_ = Theme::make_button(footer, {.text = QStringLiteral("Anterior"),
                                                .role = StyleRole::ghost_button,
                                                .object_name = "btn_anterior",
                                                .font_size = 14,
                                                .width = 160,
                                                .height = 45});
    // The wizard opens on the first tab, which has none before it. next_step enables the button
    // and prev_step disables it again.
    btn_anterior_->setEnabled(false);
    connect(btn_anterior_, &QPushButton::clicked, this, &WelcomeModule::prev_step);
    row->addWidget(btn_anterior_);
    row->addStretch(1);
    btn_siguiente_ = Theme::make_button(footer, {.text = QStringLiteral("Siguiente Paso"),
                                                 .role = StyleRole::primary_button,
                                                 .object_name = "btn_siguiente",
                                                 .font_size = 14,
                                                 .width = 200,
                                                 .height = 45});
    connect(btn_siguiente_, &QPushButton::clicked, this, &WelcomeModule::next_step);
    row->addWidget(btn_siguiente_);
    return footer;
}

void WelcomeModule::load_config() {
    // Stays empty if the read throws, so every lookup below finds nothing and the fields start
    // blank: the wizard can still be filled in when the stored values cannot be read.
    RowRecord config;
    try {
        config = db_.get_config();
    } catch (const std::exception& e) {
        db_.logger()->error("No se pudo leer la configuración: {}", e.what());
    }
    // The password is never shown, and the switches start off whatever is stored.
    for (const auto& [key, entry] : entries_) {
        const Value* v = config.find(key);
        // A key that is absent and a stored null both give an empty field.
        entry->setText(v == nullptr || v->is_null() ? QString() : qs(v->to_string()));
    }
}

// Returns the text untrimmed, so callers trim where blanks matter. A key that no entry was
// recorded under gives an empty string, the same as an empty field.
QString WelcomeModule::field_text(const char* key) const {
    for (const auto& [k, entry] : entries_)
        if (k == key) return entry->text();
    return QString();
}

bool WelcomeModule::check_company_tab() {
    // The tests run in the order of the chain and the first failure wins, so one box names one
    // problem: with a blank name and an e-mail without "@", only the name is mentioned. The e-mail
    // test asks for nothing more than that "@".
    QString warning;
    // A name of blanks only counts as empty.
    if (field_text(config_key::EMPRESA_NOMBRE).trimmed().isEmpty())
        warning = QStringLiteral("Ingrese nombre de empresa.");
    else if (!field_text(config_key::EMPRESA_EMAIL).contains(QLatin1Char('@')))
        warning = QStringLiteral("Ingrese email válido.");
    else if (!admin_password_long_enough(us(field_text(config_key::ADMIN_PASSWORD))))
        warning = qs(ADMIN_PASSWORD_RULE);
    if (warning.isEmpty()) return true;
    Dialogs::instance().warning(this, QStringLiteral("Atención"), warning);
    return false;
}

// Text and role change together, so the button has the success colour exactly when its caption
// says that it finishes the set-up.
void WelcomeModule::set_next_button(bool last_tab) {
    btn_siguiente_->setText(last_tab ? QStringLiteral("Finalizar Setup")
                                     : QStringLiteral("Siguiente Paso"));
    Theme::set_role(btn_siguiente_,
                    last_tab ? StyleRole::success_button : StyleRole::primary_button);
}

void WelcomeModule::next_step() {
    const int last = tabview_->count() - 1;
    // currentIndex() is -1 when no tab is current; max turns that into the first tab.
    const int shown = std::max(tabview_->currentIndex(), 0);
    // The button does not leave the first tab until its data pass; check_company_tab has already
    // shown the reason.
    if (shown == 0 && !check_company_tab()) return;
    if (shown == last) {
        finish_setup();
        return;
    }
    tabview_->setCurrentIndex(shown + 1);
    btn_anterior_->setEnabled(true);
    // With three tabs `last` is 2. Going from 0 to 1 keeps "Siguiente Paso", going from 1 to 2
    // switches to "Finalizar Setup", and the next press finds shown == 2 and finishes.
    set_next_button(shown + 1 == last);
}

void WelcomeModule::prev_step() {
    const int shown = tabview_->currentIndex();
    if (shown > 0) {
        tabview_->setCurrentIndex(shown - 1);
        // A tab reached by going back cannot be the last, so the caption never needs a test here.
        set_next_button(false);
    }
    // Asks for the index again because the step above may have changed it: going from 1 to 0
    // disables the button at once.
    if (tabview_->currentIndex() == 0) btn_anterior_->setEnabled(false);
}

void WelcomeModule::finish_setup() {
    Dialogs& dialogs = Dialogs::instance();
    // Stricter than the check on the first tab, which only refuses a blank name: "AB" gets past
    // that one and is stopped here. The trimming is for counting only; the name is stored as
    // typed.
    if (char_count(field_text(config_key::EMPRESA_NOMBRE).trimmed()) < MIN_NAME_LENGTH) {
        dialogs.warning(this, QStringLiteral("Atención"),
                        QStringLiteral("Verifique el nombre de la empresa."));
        return;
    }
    // Holds ten values: six texts, three switches as 1 or 0, and the flag that marks the set-up as
    // done. The flag shares the call with the rest, so it cannot be stored without them.
    std::vector<ConfigValue> values;
    for (const auto& [key, entry] : entries_) values.emplace_back(key, Value(us(entry->text())));
    for (const auto& [key, toggle] : switches_)
        values.emplace_back(key, Value(toggle->isChecked() ? 1 : 0));
    values.emplace_back(config_key::SETUP_COMPLETADO, Value(1));

    // One transaction: a refused value leaves the set-up exactly as it was,
    // so the wizard comes back with nothing half stored.
    const Result r = db_.update_config_many(values);
    // Returning before completed() keeps the wizard open with everything typed still in its
    // fields, ready for another try.
    if (!r.ok) {
        db_.logger()->error("No se pudo completar la configuración inicial: {}", r.message);
        dialogs.error(this, QStringLiteral("Error"),
                      QStringLiteral("No se pudo completar la configuración; no se guardó ningún "
                                     "dato.\n") +
                          qs(r.message));
        return;
    }
    // The texts are read from the entries again, which still hold what was just stored.
    // completed() comes last, so the box with the new login is requested before any listener
    // reacts to the signal.
    dialogs.info(this, QStringLiteral("Éxito"),
                 finish_text(field_text(config_key::EMPRESA_EMAIL),
                             !field_text(config_key::ADMIN_PASSWORD).isEmpty()));
    emit completed();
}

}  // namespace pos
