/*
 * Gives the program its look through fonts, Qt style sheets, palettes, table row heights and
 * window placement. Two blocks of rules are appended to the application's style sheet: the base
 * sheet, whose selectors match the dynamic property "role", and the table sheet with the scroll
 * bars. set_role makes sure the base sheet is in place, writes the property and polishes the
 * widget again, so a change of role is a change of look. Entries and combo boxes carry a sheet of
 * their own instead. Markers in the sheet text and properties on the application and on tables
 * keep the set-up from being repeated.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QWidget>

#include <algorithm>
#include <iterator>

#include "ui/app_icon.h"

namespace pos {

namespace {

constexpr int TABLE_ROW_HEIGHT = 40;
constexpr int SCROLL_BAR_WIDTH = 16;
// A style sheet comment, which Qt ignores when it parses the rules but which stays in the text
// app.styleSheet() returns. That lets apply_table_style see that its rules are already there.
constexpr const char* TABLE_SHEET_MARKER = "/* velmora-table-style */";
// Set on a table once its row height is settled, by configure_table or by the event filter, so
// that a later Polish event does not touch the height again.
constexpr const char* TABLE_CONFIGURED_PROPERTY = "velmora_table_configured";

// Turns true only when both required faces have loaded and the family can be found, so a failed
// attempt is tried again at the next call.
bool g_fonts_registered = false;

// An unset variable and an empty one give the same empty string, which register_fonts takes as no
// override. The bytes are read in the system's local encoding, so a folder name with accents
// survives.
QString env_folder(const char* name) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QString() : QString::fromLocal8Bit(value);
}

// Gives an empty string when the assets folder or the file is missing. The style builders then
// leave the image out instead of naming a file that does not exist.
QString arrow_image(const char* file) {
    const QString dir = assets_dir();
    if (dir.isEmpty()) return QString();
    const QString path = dir + QLatin1Char('/') + QLatin1String(file);
    return QFileInfo::exists(path) ? path : QString();
}

// Sets the row height of tables as they are first polished; a table whose
// header already has another height than the style's default keeps it.
class TableRowHeightFilter final : public QObject {
  public:
    using QObject::QObject;

  protected:
    // The filter sits on the application and so sees the events of its objects, which is why the
    // cheap test of the event type comes first. It ends in the base class, which returns false, so
    // the table still receives its own Polish event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            if (auto* table = qobject_cast<QTableView*>(watched);
                table && !table->property(TABLE_CONFIGURED_PROPERTY).toBool()) {
                QHeaderView* rows = table->verticalHeader();
                const int style_default = rows->style()->pixelMetric(
                    QStyle::PM_HeaderDefaultSectionSizeVertical, nullptr, rows);
                // A height that differs from the style's default must have been chosen by someone.
                // If the style's default is 30, a table set to 24 stays at 24 and one still at 30
                // goes to TABLE_ROW_HEIGHT, 40. To keep exactly the style's default, the
                // configured property has to be set beforehand.
                if (rows->defaultSectionSize() == style_default) Theme::configure_table(table);
                // Set in both cases, also when the table kept its own height, so the decision is
                // made once for a table.
                table->setProperty(TABLE_CONFIGURED_PROPERTY, true);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// Returns the first existing folder in a fixed order: the program's folder and up to three of its
// parents, the current folder, then the source tree when VELMORA_SOURCE_DIR is defined at build
// time. An empty string means that none was found, and callers have to test for it.
QString find_resource_folder(const QString& relative) {
    QStringList bases;
    // applicationDirPath needs an application object; without one the search starts at the current
    // folder.
    if (QCoreApplication::instance() != nullptr) {
        QDir dir(QCoreApplication::applicationDirPath());
        // A program in /a/b/c/d adds /a/b/c/d, /a/b/c, /a/b and /a. This finds the folder both
        // beside the program and from a build folder nested a few levels down.
        for (int up = 0; up < 4; ++up) {
            bases << dir.absolutePath();
            // cdUp fails at the root of the file system, and stopping there avoids adding the same
            // folder again.
            if (!dir.cdUp()) break;
        }
    }
    bases << QDir::currentPath();
#ifdef VELMORA_SOURCE_DIR
    bases << QStringLiteral(VELMORA_SOURCE_DIR);
#endif
    for (const QString& base : bases) {
        const QFileInfo candidate(base + QLatin1Char('/') + relative);
        // isDir is false for a plain file of that name as well as for a missing entry, so both are
        // passed over and the next base is tried.
        if (candidate.isDir()) return candidate.absoluteFilePath();
    }
    return QString();
}

// Returns whether the program font can be used. After a success the calls return at once, so the
// files are loaded a single time. QFontDatabase needs the QGuiApplication to exist first.
bool Theme::register_fonts() {
    if (g_fonts_registered) return true;
    // The override takes the place of the search and is no first guess: when the variable is set
    // but its fonts folder lacks the files, the result is false and the other folders are not
    // tried.
    QString dir = env_folder("VELMORA_RESOURCES_DIR");
    dir = dir.isEmpty() ? find_resource_folder(QStringLiteral("resources/fonts"))
                        : dir + QStringLiteral("/fonts");
    if (dir.isEmpty()) return false;

    // addApplicationFont returns -1 on failure and otherwise an id that starts at 0, hence the
    // test for >= 0.
    auto add = [&dir](const char* file) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(file);
        return QFileInfo::exists(path) && QFontDatabase::addApplicationFont(path) >= 0;
    };
    const bool regular = add("Montserrat-Regular.ttf");
    const bool bold = add("Montserrat-Bold.ttf");
    // The italics are optional: the toolkit slants the regular face otherwise.
    add("Montserrat-Italic.ttf");
    add("Montserrat-BoldItalic.ttf");
    // A file can load and still register under another family name. font() asks for FONT_FAMILY by
    // name, so the name has to be in the database before this counts as a success.
    g_fonts_registered =
        regular && bold && QFontDatabase::families().contains(QLatin1String(FONT_FAMILY));
    return g_fonts_registered;
}

bool Theme::fonts_registered() { return g_fonts_registered; }

// Does not look at fonts_registered: when the family is missing, Qt substitutes another one and
// the text still shows. The size is in points, so it follows the resolution of the screen.
QFont Theme::font(int size, bool bold, bool italic) {
    QFont f(QString::fromLatin1(FONT_FAMILY));
    f.setPointSize(size);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

namespace {

// The colours of a button in its states. The frame has a second effect in button_rules_for: a
// framed button turns transparent when disabled, one without a frame takes the BORDER colour as
// its fill.
struct ButtonColours {
    const char* fill;
    const char* hover;
    const char* text;
    const char* frame;  // nullptr: no frame
};

// Kinds are matched by exact, case-sensitive text. "primary" has no test of its own: it reaches
// the last line, as does an unknown or empty kind, so a misspelt kind shows as a primary button
// and raises no error.
ButtonColours button_colours(QStringView kind) {
    if (kind == QLatin1String("accent"))
        return {Theme::ACCENT, Theme::ACCENT_HOVER, "#ffffff", nullptr};
    if (kind == QLatin1String("success"))
        return {Theme::SUCCESS, Theme::SUCCESS_HOVER, "#ffffff", nullptr};
    if (kind == QLatin1String("danger"))
        return {Theme::DANGER, Theme::DANGER_HOVER, "#ffffff", nullptr};
    if (kind == QLatin1String("warning"))
        return {Theme::WARNING, Theme::WARNING_HOVER, "#ffffff", nullptr};
    if (kind == QLatin1String("secondary"))
        return {"#e2e8f0", "#cbd5e1", Theme::TEXT_PRIMARY, nullptr};
    if (kind == QLatin1String("outline"))
        return {"transparent", Theme::BG_ACCENT, Theme::ACCENT, Theme::ACCENT};
    if (kind == QLatin1String("light_success"))
        return {Theme::SUCCESS_LIGHT, Theme::SUCCESS, "#ffffff", nullptr};
    if (kind == QLatin1String("info")) return {Theme::INFO, Theme::INFO_HOVER, "#ffffff", nullptr};
    if (kind == QLatin1String("link"))
        return {"transparent", Theme::BG_ACCENT, Theme::DANGER, nullptr};
    return {Theme::PRIMARY, Theme::PRIMARY_HOVER, "#ffffff", nullptr};
}

// The rules of a button of colours `c` for the buttons `selector` picks.
QString button_rules_for(const ButtonColours& c, const QString& selector) {
    // The calls to arg below fill the lowest markers still open, so their order has to follow the
    // numbers: four strings for %1 to %4, the radius for %5, three strings for %6 to %8. The
    // selector must be a single one, because :hover, :pressed and :disabled are attached to its
    // end and would reach just the last item of a comma list.
    const QString frame =
        c.frame ? QStringLiteral("%1px solid %2").arg(Theme::BORDER_WIDTH).arg(c.frame)
                : QStringLiteral("none");
    // No font here: a sheet's font would override the size and weight each
    // button is given with setFont (the program font is FONT_FAMILY 13).
    return QStringLiteral(
               "%8 { background-color: %1; color: %3; border: %4; border-radius: %5px;"
               " padding: 6px 14px; }"
               " %8:hover, %8:pressed { background-color: %2; }"
               " %8:disabled { background-color: %6; color: %7; }")
        .arg(QLatin1String(c.fill), QLatin1String(c.hover), QLatin1String(c.text), frame)
        .arg(Theme::CORNER_RADIUS)
        .arg(QLatin1String(c.frame ? "transparent" : Theme::BORDER),
             QLatin1String(Theme::TEXT_MUTED), selector);
}

// Joins the colour table to the rule text. get_button_style and the role rules both come through
// here, so a kind looks the same whichever way a button gets it.
QString button_rules(QStringView kind, const QString& selector) {
    return button_rules_for(button_colours(kind), selector);
}

}  // namespace

// The selector is the bare type, so the sheet suits a button it is set on, but set on a container
// it would also style the QPushButtons inside.
QString Theme::get_button_style(const QString& kind) {
    return button_rules(kind, QStringLiteral("QPushButton"));
}

QString Theme::get_input_style(int height) {
    // min/max-height are the content box: the frame adds the rest of
    // INPUT_HEIGHT. The font comes from apply_input_style (setFont), so an
    // entry that wants another size keeps it.
    const int content = height - 2 * INPUT_BORDER_WIDTH;
    return QStringLiteral(
               "QLineEdit { background-color: %1; color: %2; border: %3px solid %4;"
               " border-radius: %5px; padding: 0px 10px; min-height: %6px; max-height: %6px;"
               " selection-background-color: %7; selection-color: #ffffff; }"
               " QLineEdit:hover, QLineEdit:focus { border-color: %8; }")
        .arg(QLatin1String(INPUT_FG_COLOR), QLatin1String(TEXT_PRIMARY))
        .arg(INPUT_BORDER_WIDTH)
        .arg(QLatin1String(INPUT_BORDER_COLOR))
        .arg(INPUT_CORNER_RADIUS)
        .arg(content)
        .arg(QLatin1String(ACCENT), QLatin1String(INPUT_BORDER_HOVER));
}

// The popup list is styled in the same sheet and needs its font named there, since it is a view of
// its own and apply_combo_style sets the font of the combo box.
QString Theme::get_combo_style() {
    // The same sum as in get_input_style, so combo boxes and entries of INPUT_HEIGHT line up in a
    // form.
    const int content = INPUT_HEIGHT - 2 * INPUT_BORDER_WIDTH;
    const QString arrow = arrow_image("combo_arrow.svg");
    const QString arrow_rule = arrow.isEmpty()
                                   ? QString()
                                   : QStringLiteral(
                                         " QComboBox::down-arrow { image: url(%1); width: 12px;"
                                         " height: 12px; }")
                                         .arg(arrow);
    // QString::arg reads markers of up to two digits, so %10 is the tenth value and not %1
    // followed by a 0. The arrow rule is added after the chain, with its path already filled in,
    // so a per cent sign in the path is not taken for a marker.
    return QStringLiteral(
               "QComboBox { background-color: %1; color: %2; border: %3px solid %4;"
               " border-radius: %5px; padding: 0px 10px; min-height: %6px; max-height: %6px; }"
               " QComboBox:hover { border-color: %10; }"
               " QComboBox::drop-down { subcontrol-origin: border; subcontrol-position: top right;"
               " width: 30px; border: none; background-color: %8;"
               " border-top-right-radius: %5px; border-bottom-right-radius: %5px; }"
               " QComboBox::drop-down:hover { background-color: %9; }"
               " QComboBox QAbstractItemView { background-color: %1; color: %2;"
               " font-family: \"%7\"; font-size: 12pt; selection-background-color: %8;"
               " selection-color: #ffffff; border: %3px solid %4; outline: none; }")
               .arg(QLatin1String(INPUT_FG_COLOR), QLatin1String(TEXT_PRIMARY))
               .arg(INPUT_BORDER_WIDTH)
               .arg(QLatin1String(INPUT_BORDER_COLOR))
               .arg(INPUT_CORNER_RADIUS)
               .arg(content)
               .arg(QLatin1String(FONT_FAMILY), QLatin1String(ACCENT), QLatin1String(ACCENT_HOVER),
                    QLatin1String(INPUT_BORDER_HOVER)) +
           arrow_rule;
}

// Sets the sheet, the font, the height and the hint colour together. The sheet names no font, so a
// caller can use setFont afterwards and keep its size; another height has to come in as the
// argument, because the sheet and the fixed height must agree.
void Theme::apply_input_style(QLineEdit* entry, int height) {
    if (entry == nullptr) return;
    entry->setStyleSheet(get_input_style(height));
    entry->setFont(font(FONT_SIZE_NORMAL));
    entry->setFixedHeight(height);
    // Starts from the entry's present palette, so just the hint colour changes.
    QPalette palette = entry->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(QLatin1String(TEXT_MUTED)));
    entry->setPalette(palette);
}

void Theme::apply_combo_style(QComboBox* combo) {
    if (combo == nullptr) return;
    combo->setStyleSheet(get_combo_style());
    // The size repeats the 12pt that get_combo_style gives the popup list. Change both together,
    // or the closed box and its list will differ.
    combo->setFont(font(12));
    combo->setFixedHeight(INPUT_HEIGHT);
}

// Builds the rules for both directions of scroll bar. Its one caller is apply_table_style, which
// puts them in the application's sheet, so they reach scroll bars outside tables too.
QString Theme::get_scrollbar_style() {
    const QString up = arrow_image("scroll_up.svg");
    const QString down = arrow_image("scroll_down.svg");
    const QString left = arrow_image("scroll_left.svg");
    const QString right = arrow_image("scroll_right.svg");
    // Without a file the declaration is left out and the arrow keeps its 10 px box with no image
    // named.
    auto image = [](const QString& path) {
        return path.isEmpty() ? QString() : QStringLiteral(" image: url(%1);").arg(path);
    };
    // The one measure serves as the thickness of the bar, the length of its arrow buttons and the
    // margin at both ends that makes room for those buttons. The handle's side margins of 3 px
    // leave it 16 - 2 * 3 = 10 px thick, so the radius of 4 px still fits.
    const int w = SCROLL_BAR_WIDTH;
    return QStringLiteral(
               "QScrollBar:vertical { background-color: %1; width: %3px; margin: %3px 0px %3px 0px;"
               " border: none; }"
               " QScrollBar::handle:vertical { background-color: %2; min-height: 24px;"
               " margin: 0px 3px; border-radius: 4px; }"
               " QScrollBar::handle:vertical:hover { background-color: %4; }"
               " QScrollBar::sub-line:vertical { subcontrol-origin: margin;"
               " subcontrol-position: top; height: %3px; background-color: %1; border: none; }"
               " QScrollBar::add-line:vertical { subcontrol-origin: margin;"
               " subcontrol-position: bottom; height: %3px; background-color: %1; border: none; }"
               " QScrollBar::sub-line:vertical:hover, QScrollBar::add-line:vertical:hover,"
               " QScrollBar::sub-line:horizontal:hover, QScrollBar::add-line:horizontal:hover"
               " { background-color: %5; }"
               " QScrollBar::up-arrow:vertical { width: 10px; height: 10px;%6 }"
               " QScrollBar::down-arrow:vertical { width: 10px; height: 10px;%7 }"
               " QScrollBar:horizontal { background-color: %1; height: %3px;"
               " margin: 0px %3px 0px %3px; border: none; }"
               " QScrollBar::handle:horizontal { background-color: %2; min-width: 24px;"
               " margin: 3px 0px; border-radius: 4px; }"
               " QScrollBar::handle:horizontal:hover { background-color: %4; }"
               " QScrollBar::sub-line:horizontal { subcontrol-origin: margin;"
               " subcontrol-position: left; width: %3px; background-color: %1; border: none; }"
               " QScrollBar::add-line:horizontal { subcontrol-origin: margin;"
               " subcontrol-position: right; width: %3px; background-color: %1; border: none; }"
               " QScrollBar::left-arrow:horizontal { width: 10px; height: 10px;%8 }"
               " QScrollBar::right-arrow:horizontal { width: 10px; height: 10px;%9 }"
               " QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(QLatin1String(BG_ACCENT), QLatin1String(BORDER_STRONG))
        .arg(w)
        .arg(QLatin1String(TEXT_MUTED), QLatin1String(BORDER), image(up), image(down), image(left),
             image(right));
}

// Gives a table the house row height and no frame. A screen that wants another height sets it
// after this call, and it then stays.
void Theme::configure_table(QTableView* table) {
    if (table == nullptr) return;
    QHeaderView* rows = table->verticalHeader();
    // Lifts the style's lower limit, so that a row can be made lower than the style would allow.
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(TABLE_ROW_HEIGHT);
    table->setFrameShape(QFrame::NoFrame);
    // Tells the event filter that this table is done. Without it, a height set back to exactly the
    // style's default after this call would be replaced when the table is polished.
    table->setProperty(TABLE_CONFIGURED_PROPERTY, true);
}

void Theme::apply_table_style(QApplication& app) {
    // Has to come before the sheet is read below, since it may append the base rules; read
    // earlier, the text would lack them and setStyleSheet would then drop them.
    apply_base_style(app);
    const QString sheet = app.styleSheet();
    // Leaves before the font, the palette and the event filter as well, so a second call does not
    // install a second filter.
    if (sheet.contains(QLatin1String(TABLE_SHEET_MARKER))) return;

    const QString table =
        QStringLiteral(
            "QTableView { background-color: %1; color: %2; border: none; gridline-color: %3;"
            " font-family: \"%4\"; font-size: 11pt; selection-background-color: %5;"
            " selection-color: #ffffff; }"
            " QTableView::item:selected { background-color: %5; color: #ffffff; }"
            " QHeaderView { background-color: %6; border: none; }"
            " QHeaderView::section { background-color: %6; color: #ffffff; font-family: \"%4\";"
            " font-size: 11pt; font-weight: bold; padding: 10px; border: none; }"
            " QHeaderView::section:hover { background-color: %7; }"
            " QTableCornerButton::section { background-color: %6; border: none; }")
            .arg(QLatin1String(BG_SECONDARY), QLatin1String(TEXT_PRIMARY), QLatin1String(BORDER),
                 QLatin1String(FONT_FAMILY), QLatin1String(ACCENT), QLatin1String(PRIMARY),
                 QLatin1String(PRIMARY_HOVER));
    // The old sheet is kept in front and the marker goes in with the rules, so the text itself
    // records that they are present. Setting an application's sheet restyles the existing widgets,
    // which makes this a step for start-up.
    app.setStyleSheet(sheet + QLatin1Char('\n') + QLatin1String(TABLE_SHEET_MARKER) +
                      QLatin1Char('\n') + table + QLatin1Char(' ') + get_scrollbar_style());

    // Every text is FONT_FAMILY; a widget that names no size shows the
    // normal one. (The style sheets leave fonts alone, so setFont counts.)
    QApplication::setFont(font(FONT_SIZE_NORMAL));

    // A style sheet cannot give hint texts their colour.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::PlaceholderText, QColor(QLatin1String(TEXT_MUTED)));
    QApplication::setPalette(palette);

    // The application is the filter's parent and deletes it, so nothing else has to hold the
    // pointer.
    app.installEventFilter(new TableRowHeightFilter(&app));
}

void Theme::apply_card_style(QWidget* widget) {
    if (widget == nullptr) return;
    // A plain QWidget subclass does not paint a background given by a style sheet unless this
    // attribute is set; without it the card's fill and frame could stay invisible.
    widget->setAttribute(Qt::WA_StyledBackground, true);
    set_role(widget, StyleRole::card);
}

// The shadow is no graphics effect: the shadow_card role draws a 2 px frame in the ACCENT colour.
void Theme::apply_shadow_card(QWidget* widget) {
    if (widget == nullptr) return;
    widget->setAttribute(Qt::WA_StyledBackground, true);
    set_role(widget, StyleRole::shadow_card);
}

// Makes the widget a clear strip and its labels large headings. Call it after the labels have been
// created, because it styles those present at the time and a label added later keeps its own look.
void Theme::apply_header_style(QWidget* widget) {
    if (widget == nullptr) return;
    widget->setAttribute(Qt::WA_StyledBackground, true);
    set_role(widget, StyleRole::transparent);
    // Direct children only: a label inside a nested widget keeps its font and role.
    const auto labels = widget->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    for (QLabel* label : labels) {
        label->setFont(font(24, true));
        set_role(label, StyleRole::primary_label);
    }
}

// --- role selectors ----------------------------------------------------------

namespace {

// Does for the base sheet what TABLE_SHEET_MARKER does for the table rules: found in the
// application's sheet, it stops the rules from being appended twice.
constexpr const char* BASE_SHEET_MARKER = "/* velmora-base-style */";
// The name is used twice, by set_role to write the property and by selector to match it. Both read
// this constant, since a difference between them would leave widgets unstyled without an error.
constexpr const char* ROLE_PROPERTY = "role";
constexpr const char* COMPACT_PROPERTY = "compact";
// A property of the application object, not of a widget, and a quicker test than searching the
// whole sheet text for the marker.
constexpr const char* BASE_SHEET_PROPERTY = "velmora_base_style";

struct RoleName {
    StyleRole role;
    const char* name;
};

// Indexed by the value of the role in role_name, so the order of the rows is part of their
// meaning. The strings are what the selectors compare with the widget's property.
constexpr RoleName ROLE_NAMES[] = {
    {StyleRole::primary_label, "primary_label"},
    {StyleRole::text_label, "text_label"},
    {StyleRole::secondary_label, "secondary_label"},
    {StyleRole::muted_label, "muted_label"},
    {StyleRole::accent_label, "accent_label"},
    {StyleRole::success_label, "success_label"},
    {StyleRole::danger_label, "danger_label"},
    {StyleRole::warning_label, "warning_label"},
    {StyleRole::info_label, "info_label"},
    {StyleRole::inverse_label, "inverse_label"},
    {StyleRole::inverse_secondary_label, "inverse_secondary_label"},
    {StyleRole::icon_label, "icon_label"},
    {StyleRole::page, "page"},
    {StyleRole::surface, "surface"},
    {StyleRole::sunken, "sunken"},
    {StyleRole::transparent, "transparent"},
    {StyleRole::card, "card"},
    {StyleRole::shadow_card, "shadow_card"},
    {StyleRole::sunken_card, "sunken_card"},
    {StyleRole::bar, "bar"},
    {StyleRole::underlined_bar, "underlined_bar"},
    {StyleRole::content_area, "content_area"},
    {StyleRole::inset, "inset"},
    {StyleRole::segmented, "segmented"},
    {StyleRole::tab, "tab"},
    {StyleRole::current_tab, "current_tab"},
    {StyleRole::separator, "separator"},
    {StyleRole::strong_separator, "strong_separator"},
    {StyleRole::plain_list, "plain_list"},
    {StyleRole::panel, "panel"},
    {StyleRole::banner, "banner"},
    {StyleRole::tile, "tile"},
    {StyleRole::danger_card, "danger_card"},
    {StyleRole::form_card, "form_card"},
    {StyleRole::primary_strip, "primary_strip"},
    {StyleRole::success_toast, "success_toast"},
    {StyleRole::danger_toast, "danger_toast"},
    {StyleRole::warning_toast, "warning_toast"},
    {StyleRole::info_toast, "info_toast"},
    {StyleRole::primary_button, "primary_button"},
    {StyleRole::accent_button, "accent_button"},
    {StyleRole::success_button, "success_button"},
    {StyleRole::danger_button, "danger_button"},
    {StyleRole::warning_button, "warning_button"},
    {StyleRole::secondary_button, "secondary_button"},
    {StyleRole::outline_button, "outline_button"},
    {StyleRole::light_success_button, "light_success_button"},
    {StyleRole::info_button, "info_button"},
    {StyleRole::link_button, "link_button"},
    {StyleRole::tool_button, "tool_button"},
    {StyleRole::outline_tool_button, "outline_tool_button"},
    {StyleRole::danger_tool_button, "danger_tool_button"},
    {StyleRole::danger_icon_button, "danger_icon_button"},
    {StyleRole::muted_danger_button, "muted_danger_button"},
    {StyleRole::nav_button, "nav_button"},
    {StyleRole::current_nav_button, "current_nav_button"},
    {StyleRole::segment_button, "segment_button"},
    {StyleRole::flat_button, "flat_button"},
    {StyleRole::muted_flat_button, "muted_flat_button"},
    {StyleRole::ghost_button, "ghost_button"},
    {StyleRole::danger_outline_button, "danger_outline_button"},
    {StyleRole::tab_view, "tab_view"},
    {StyleRole::bare_entry, "bare_entry"},
    {StyleRole::password_entry, "password_entry"},
    {StyleRole::check_box, "check_box"},
    {StyleRole::success_badge, "success_badge"},
    {StyleRole::warning_badge, "warning_badge"},
    {StyleRole::danger_badge, "danger_badge"},
    {StyleRole::success_dot, "success_dot"},
    {StyleRole::warning_dot, "warning_dot"},
    {StyleRole::danger_dot, "danger_dot"},
    {StyleRole::paper_backdrop, "paper_backdrop"},
    {StyleRole::paper, "paper"},
    {StyleRole::ink_label, "ink_label"},
    {StyleRole::sunken_button, "sunken_button"},
    {StyleRole::pdf_button, "pdf_button"},
    {StyleRole::excel_button, "excel_button"},
    {StyleRole::compact_table, "compact_table"},
};

// Checks at compile time that row i holds the role of value i and that the table ends with
// compact_table. A new role therefore goes before compact_table in StyleRole, with its row at the
// same place here. A swapped or forgotten row stops the build instead of giving widgets the look
// of a neighbour.
constexpr bool role_names_in_order() {
    for (std::size_t i = 0; i < std::size(ROLE_NAMES); ++i) {
        if (static_cast<std::size_t>(ROLE_NAMES[i].role) != i) return false;
    }
    return static_cast<std::size_t>(StyleRole::compact_table) + 1 == std::size(ROLE_NAMES);
}
static_assert(role_names_in_order(), "one name per role, in the order of StyleRole");

QString hex(const char* colour) { return QLatin1String(colour); }

// Selectors on dynamic properties are matched when a widget is polished: one
// already polished is polished again.
void repolish(QWidget* widget) {
    // A widget that has not been polished reads the property when it first is, so the work can be
    // left out. This keeps building a screen cheap, where roles are set before the widgets show.
    if (!widget->testAttribute(Qt::WA_WState_Polished)) return;
    // unpolish comes first so that the style lets go of what it set up for the old property value
    // before polish matches the rules anew.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// `type[role="name"]`, the selector of one role.
QString selector(StyleRole role, const char* type = "*") {
    // For the card role this gives *[role="card"], and with a type QPushButton[role="..."]. A type
    // restricts the rule to that class and its subclasses, and it also adds weight, so a typed
    // rule beats a * rule on the same property.
    return QStringLiteral("%1[%2=\"%3\"]")
        .arg(QLatin1String(type), QLatin1String(ROLE_PROPERTY), Theme::role_name(role));
}

// The body arrives with its own markers already filled. Both strings go in with a single arg call,
// which does not scan what it has inserted. The line break at the end lets callers join rules with
// a plain +.
QString rule(const QString& selector_text, const QString& body) {
    return QStringLiteral("%1 { %2 }\n").arg(selector_text, body);
}

QString rule(StyleRole role, const QString& body, const char* type = "*") {
    return rule(selector(role, type), body);
}

// The clear background and missing border are stated so that a label lets the card or bar behind
// it show through.
QString text_body(const char* colour) {
    return QStringLiteral("color: %1; background: transparent; border: none;").arg(hex(colour));
}

QString fill_rule(StyleRole role, const char* fill) {
    return rule(role, QStringLiteral("background: %1;").arg(hex(fill)));
}

// A fill with a frame of `frame_width` px and `radius` px corners.
QString box_rule(StyleRole role, const char* fill, int frame_width, const char* frame, int radius) {
    // The two strings and two numbers go in one at a time, lowest marker first. A radius of 0, as
    // the bar role passes, gives square corners.
    return rule(role, QStringLiteral("background: %1; border: %2px solid %3; border-radius: %4px;")
                          .arg(hex(fill))
                          .arg(frame_width)
                          .arg(hex(frame))
                          .arg(radius));
}

QString label_rules() {
    // The label roles that differ in nothing but their text colour. icon_label is added apart
    // below, as its rule names no colour.
    const std::pair<StyleRole, const char*> colours[] = {
        {StyleRole::primary_label, Theme::PRIMARY},
        {StyleRole::text_label, Theme::TEXT_PRIMARY},
        {StyleRole::secondary_label, Theme::TEXT_SECONDARY},
        {StyleRole::muted_label, Theme::TEXT_MUTED},
        {StyleRole::accent_label, Theme::ACCENT},
        {StyleRole::success_label, Theme::SUCCESS},
        {StyleRole::danger_label, Theme::DANGER},
        {StyleRole::warning_label, Theme::WARNING},
        {StyleRole::info_label, Theme::INFO},
        {StyleRole::inverse_label, "#ffffff"},
        {StyleRole::inverse_secondary_label, "#E0E0E0"},
    };
    QString sheet;
    for (const auto& [role, colour] : colours) sheet += rule(role, text_body(colour));
    return sheet +
           rule(StyleRole::icon_label, QStringLiteral("background: transparent; border: none;"));
}

// The rules use the * selector, so a role suits whatever type of widget carries it, and they match
// that widget alone, not its children. A plain QWidget subclass also needs WA_StyledBackground for
// the fill to be painted, as apply_card_style sets it.
QString surface_rules() {
    const int b = Theme::BORDER_WIDTH;
    const int r = Theme::CORNER_RADIUS;
    return fill_rule(StyleRole::page, Theme::BG_PRIMARY) +
           fill_rule(StyleRole::surface, Theme::BG_SECONDARY) +
           fill_rule(StyleRole::sunken, Theme::BG_ACCENT) +
           rule(StyleRole::transparent, QStringLiteral("background: transparent; border: none;")) +
           box_rule(StyleRole::card, Theme::BG_SECONDARY, b, Theme::BORDER, r) +
           box_rule(StyleRole::shadow_card, Theme::BG_SECONDARY, 2, Theme::ACCENT, r) +
           box_rule(StyleRole::sunken_card, Theme::BG_ACCENT, b, Theme::BORDER, r) +
           box_rule(StyleRole::bar, Theme::BG_PRIMARY, b, Theme::BORDER, 0) +
           rule(StyleRole::underlined_bar,
                QStringLiteral("background: %1; border-bottom: %2px solid %3;")
                    .arg(hex(Theme::BG_PRIMARY))
                    .arg(b)
                    .arg(hex(Theme::BORDER))) +
           box_rule(StyleRole::content_area, Theme::BG_ACCENT, b, Theme::BORDER, 15) +
           rule(StyleRole::inset, QStringLiteral("background: %1; border-radius: %2px;")
                                      .arg(hex(Theme::BG_ACCENT))
                                      .arg(r)) +
           box_rule(StyleRole::segmented, Theme::BG_ACCENT, b, Theme::BORDER, r) +
           box_rule(StyleRole::tab, Theme::BG_ACCENT, b, Theme::BORDER, r) +
           box_rule(StyleRole::current_tab, Theme::PRIMARY, b, Theme::PRIMARY, r) +
           rule(StyleRole::separator,
                QStringLiteral("background: %1; border: none;").arg(hex(Theme::BORDER))) +
           rule(StyleRole::strong_separator,
                QStringLiteral("background: %1; border: none;").arg(hex(Theme::BORDER_STRONG))) +
           rule(StyleRole::plain_list, QStringLiteral("background-color: %1; border: none;")
                                           .arg(hex(Theme::BG_SECONDARY))) +
           box_rule(StyleRole::panel, Theme::BG_PRIMARY, b, Theme::BORDER, 15) +
           rule(StyleRole::banner,
                QStringLiteral("background: %1; border: none; border-radius: 15px;")
                    .arg(hex(Theme::PRIMARY))) +
           box_rule(StyleRole::tile, Theme::BG_ACCENT, b, Theme::BORDER, 10) +
           box_rule(StyleRole::danger_card, Theme::BG_SECONDARY, b, Theme::DANGER, r) +
           box_rule(StyleRole::form_card, Theme::BG_ACCENT, b, Theme::BORDER, 15) +
           rule(StyleRole::primary_strip,
                QStringLiteral("background: %1; border: none;").arg(hex(Theme::PRIMARY)));
}

// Gives a toast two rules, one for the box and one for the labels in it, because the text colour
// has to reach the child QLabels.
QString toast_rules() {
    struct Toast {
        StyleRole role;
        const char* frame;
        const char* fill;
        const char* text;
    };
    const Toast toasts[] = {
        {StyleRole::success_toast, Theme::SUCCESS, Theme::TOAST_SUCCESS_BG,
         Theme::TOAST_SUCCESS_TEXT},
        {StyleRole::danger_toast, Theme::DANGER, Theme::TOAST_DANGER_BG, Theme::TOAST_DANGER_TEXT},
        {StyleRole::warning_toast, Theme::WARNING, Theme::TOAST_WARNING_BG,
         Theme::TOAST_WARNING_TEXT},
        {StyleRole::info_toast, Theme::INFO, Theme::TOAST_INFO_BG, Theme::TOAST_INFO_TEXT},
    };
    QString sheet;
    for (const Toast& t : toasts) {
        sheet +=
            rule(t.role,
                 QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 10px;")
                     .arg(hex(t.fill), hex(t.frame)));
        // This selector weighs more than that of a label role, having a type besides the property.
        // A label inside a toast thus takes the toast's text colour even when make_label has given
        // it a role of its own.
        sheet += rule(selector(t.role) + QStringLiteral(" QLabel"), text_body(t.text));
    }
    return sheet;
}

// A rule for the role's buttons and, when `hover` is given, its hover rule.
QString button_rule(StyleRole role, const QString& body, const QString& hover = QString()) {
    // The hover body needs to name just what changes, as the normal rule goes on applying under
    // the pointer. An empty hover adds no rule, which is how flat_button stays the same.
    const QString s = selector(role, "QPushButton");
    QString sheet = rule(s, body);
    if (!hover.isEmpty()) sheet += rule(s + QStringLiteral(":hover"), hover);
    return sheet;
}

QString kind_button_rules() {
    struct Kind {
        StyleRole role;
        const char* kind;
    };
    // Ties the button roles to the kind names that button_colours understands. The texts must
    // match its tests exactly, since an unknown one would quietly come out as primary.
    constexpr Kind kinds[] = {
        {StyleRole::primary_button, "primary"}, {StyleRole::accent_button, "accent"},
        {StyleRole::success_button, "success"}, {StyleRole::danger_button, "danger"},
        {StyleRole::warning_button, "warning"}, {StyleRole::secondary_button, "secondary"},
        {StyleRole::outline_button, "outline"}, {StyleRole::light_success_button, "light_success"},
        {StyleRole::info_button, "info"},       {StyleRole::link_button, "link"},
    };
    QString sheet;
    for (const Kind& k : kinds)
        sheet += button_rules(QString::fromLatin1(k.kind), selector(k.role, "QPushButton")) + u'\n';
    // This look has no kind name, so its colours are passed directly and get_button_style cannot
    // produce it. As a framed button it is transparent when disabled.
    sheet += button_rules_for({"transparent", Theme::ALERT_DANGER_BG, Theme::DANGER, Theme::DANGER},
                              selector(StyleRole::danger_outline_button, "QPushButton")) +
             u'\n';
    // After the kinds: the same weight, so the later rule's padding wins.
    return sheet +
           rule(QStringLiteral("QPushButton[%1=\"true\"]").arg(QLatin1String(COMPACT_PROPERTY)),
                QStringLiteral("padding: 0px 4px;"));
}

QString ghost_button_rules() {
    // Kept in a variable because a comma list shares nothing between its items: the full selector
    // has to stand before :hover and again before :pressed, or one of them would match other
    // widgets.
    const QString s = selector(StyleRole::ghost_button, "QPushButton");
    return rule(s, QStringLiteral("background: transparent; color: %1; border: 2px solid %2;"
                                  " border-radius: %3px; padding: 6px 14px;")
                       .arg(hex(Theme::TEXT_SECONDARY), hex(Theme::BORDER))
                       .arg(Theme::CORNER_RADIUS)) +
           rule(s + QStringLiteral(":hover, ") + s + QStringLiteral(":pressed"),
                QStringLiteral("background: %1;").arg(hex(Theme::BG_ACCENT))) +
           rule(s + QStringLiteral(":disabled"),
                QStringLiteral("color: %1;").arg(hex(Theme::TEXT_MUTED)));
}

// Styles a QTabWidget through its parts. The > keeps the rules to the view's own tab bar, so a tab
// bar placed inside one of the pages is not affected.
QString tab_view_rules() {
    const QString view = selector(StyleRole::tab_view, "QTabWidget");
    // The :hover and :selected rules weigh the same, so the later :selected wins and the current
    // tab keeps its fill under the pointer. The last rule, with both states, weighs more and gives
    // that tab a hover colour of its own. The two final arg calls fill %6 and %7 in that order.
    return QStringLiteral(
               "%1::pane { background: transparent; border: none; }\n"
               "%1::tab-bar { alignment: center; }\n"
               "%1 > QTabBar { background: %2; border-radius: %6px; }\n"
               "%1 > QTabBar::tab { background: %2; color: %3; border: none;"
               " border-radius: %6px; padding: 8px 8px; margin: 2px; }\n"
               "%1 > QTabBar::tab:hover { background: %4; }\n"
               "%1 > QTabBar::tab:selected { background: %5; color: #ffffff; }\n"
               "%1 > QTabBar::tab:selected:hover { background: %7; }\n")
        .arg(view, hex(Theme::BG_ACCENT), hex(Theme::TEXT_PRIMARY), hex(Theme::BORDER),
             hex(Theme::PRIMARY))
        .arg(Theme::INPUT_CORNER_RADIUS)
        .arg(hex(Theme::PRIMARY_HOVER));
}

// Collects the small button roles, which set no font and mostly no padding, so the button's own
// settings decide its size. In the outline role the marker %1 stands twice and a single value
// fills both, the text and the frame.
QString tool_button_rules() {
    const int r = Theme::INPUT_CORNER_RADIUS;
    auto hover = [](const char* fill) { return QStringLiteral("background: %1;").arg(hex(fill)); };
    return button_rule(StyleRole::tool_button,
                       QStringLiteral("background: %1; border: none; border-radius: %2px;")
                           .arg(hex(Theme::BG_ACCENT))
                           .arg(r),
                       hover(Theme::BORDER)) +
           button_rule(StyleRole::outline_tool_button,
                       QStringLiteral("background: transparent; color: %1; border: 1px solid %1;"
                                      " border-radius: %2px;")
                           .arg(hex(Theme::PRIMARY))
                           .arg(r),
                       hover(Theme::BG_ACCENT)) +
           button_rule(
               StyleRole::danger_tool_button,
               QStringLiteral("background: %1; color: #ffffff; border: none; border-radius: %2px;")
                   .arg(hex(Theme::DANGER))
                   .arg(r),
               hover(Theme::DANGER_HOVER)) +
           button_rule(StyleRole::danger_icon_button,
                       QStringLiteral("background: transparent; border: none;"),
                       QStringLiteral("background-color: %1; border-radius: %2px;")
                           .arg(hex(Theme::ALERT_DANGER_BG))
                           .arg(r)) +
           button_rule(StyleRole::muted_danger_button,
                       QStringLiteral("background: transparent; color: %1; border: none;")
                           .arg(hex(Theme::TEXT_MUTED)),
                       QStringLiteral("color: %1;").arg(hex(Theme::DANGER))) +
           button_rule(StyleRole::flat_button,
                       QStringLiteral("background: transparent; border: none;")) +
           button_rule(StyleRole::muted_flat_button,
                       QStringLiteral("background: transparent; color: %1; border: none;"
                                      " padding: 0px;")
                           .arg(hex(Theme::TEXT_MUTED)),
                       QStringLiteral("color: %1;").arg(hex(Theme::TEXT_SECONDARY))) +
           ghost_button_rules();
}

QString nav_button_rules() {
    // The three rules do not compete: hover changes the background and disabled the text colour,
    // so their order has no effect. Both roles share the shape and padding, and a button does not
    // shift when it becomes the current one.
    auto entry = [](StyleRole role, const char* fill, const char* text, const char* hover) {
        const QString s = selector(role, "QPushButton");
        return rule(s,
                    QStringLiteral("background: %1; color: %2; border: none; border-radius: %3px;"
                                   " text-align: left; padding-left: 12px;")
                        .arg(hex(fill), hex(text))
                        .arg(Theme::INPUT_CORNER_RADIUS)) +
               rule(s + QStringLiteral(":hover"),
                    QStringLiteral("background: %1;").arg(hex(hover))) +
               rule(s + QStringLiteral(":disabled"),
                    QStringLiteral("color: %1;").arg(hex(Theme::BORDER_STRONG)));
    };
    return entry(StyleRole::nav_button, "transparent", Theme::TEXT_SECONDARY, Theme::BG_ACCENT) +
           entry(StyleRole::current_nav_button, Theme::PRIMARY, "#ffffff", Theme::PRIMARY_HOVER);
}

QString segment_rules() {
    // The :checked rule stands after :hover at the same weight, so the chosen segment keeps the
    // ACCENT fill under the pointer. The button must be checkable, or that state does not arise.
    const QString s = selector(StyleRole::segment_button, "QPushButton");
    return rule(s, QStringLiteral("background: transparent; color: %1; border: none;"
                                  " border-radius: %2px; padding: 6px;")
                       .arg(hex(Theme::TEXT_SECONDARY))
                       .arg(Theme::INPUT_CORNER_RADIUS)) +
           rule(s + QStringLiteral(":hover"),
                QStringLiteral("background: %1;").arg(hex(Theme::BORDER))) +
           rule(s + QStringLiteral(":checked"),
                QStringLiteral("background: %1; color: %2;")
                    .arg(hex(Theme::ACCENT), hex(Theme::BG_SECONDARY)));
}

QString mark_rules() {
    // Pairs the badge and the dot of a state with one colour, so the two cannot drift apart.
    struct Mark {
        StyleRole badge;
        StyleRole dot;
        const char* colour;
    };
    constexpr Mark marks[] = {
        {StyleRole::success_badge, StyleRole::success_dot, Theme::SUCCESS},
        {StyleRole::warning_badge, StyleRole::warning_dot, Theme::WARNING},
        {StyleRole::danger_badge, StyleRole::danger_dot, Theme::DANGER},
    };
    QString sheet;
    for (const Mark& m : marks) {
        sheet += rule(m.badge, QStringLiteral("background: %1; color: #ffffff; border: none;"
                                              " border-radius: 10px; padding: 2px 12px;")
                                   .arg(hex(m.colour)));
        // A radius of 6 px turns a mark of 12 by 12 px into a full circle. The rule sets no size,
        // so the widget has to bring it.
        sheet += rule(
            m.dot,
            QStringLiteral("background: %1; border: none; border-radius: 6px;").arg(hex(m.colour)));
    }
    return sheet;
}

QString entry_rules() {
    // The base for three rules: the text, the ::indicator box and its :checked state. The checked
    // rule replaces the fill and border-color alone, and the width, line style and corners come
    // from the ::indicator rule.
    const QString box = selector(StyleRole::check_box, "QCheckBox");
    // The password rule sets nothing but the masking sign, 42 being the code of an asterisk. It
    // shows when the entry's echo mode hides the text and leaves the rest of the entry's style
    // alone.
    return rule(StyleRole::bare_entry,
                QStringLiteral("background: transparent; border: none; color: %1;")
                    .arg(hex(Theme::TEXT_PRIMARY)),
                "QLineEdit") +
           rule(StyleRole::password_entry, QStringLiteral("lineedit-password-character: 42;"),
                "QLineEdit") +
           rule(box,
                QStringLiteral("color: %1; background: transparent; border: none; spacing: 8px;")
                    .arg(hex(Theme::TEXT_SECONDARY))) +
           rule(
               box + QStringLiteral("::indicator"),
               QStringLiteral("width: 16px; height: 16px; border: 1px solid %1; border-radius: 4px;"
                              " background: %2;")
                   .arg(hex(Theme::BORDER_STRONG), hex(Theme::INPUT_FG_COLOR))) +
           rule(box + QStringLiteral("::indicator:checked"),
                QStringLiteral("background: %1; border-color: %1;").arg(hex(Theme::ACCENT)));
}

}  // namespace

// Indexes the table without a range check and relies on the static_assert above for a row per
// role. A number cast to StyleRole beyond compact_table would read past the end.
QString Theme::role_name(StyleRole role) {
    return QLatin1String(ROLE_NAMES[static_cast<std::size_t>(role)].name);
}

namespace {

// A page preview, its text and the export buttons.
QString report_rules() {
    // Buttons whose colours have no kind name, handed straight to button_rules_for. sunken_button
    // has a frame and so goes transparent when disabled; the two export buttons take the BORDER
    // fill.
    struct Extra {
        StyleRole role;
        ButtonColours colours;
    };
    const Extra extras[] = {
        {StyleRole::sunken_button,
         {Theme::BG_ACCENT, Theme::BORDER, Theme::TEXT_SECONDARY, Theme::BORDER}},
        {StyleRole::pdf_button, {Theme::PDF_RED, Theme::PDF_RED_HOVER, "#ffffff", nullptr}},
        {StyleRole::excel_button,
         {Theme::EXCEL_GREEN, Theme::EXCEL_GREEN_HOVER, "#ffffff", nullptr}},
    };
    QString sheet = fill_rule(StyleRole::paper_backdrop, Theme::PAPER_BACKDROP) +
                    fill_rule(StyleRole::paper, Theme::PAPER) +
                    rule(StyleRole::ink_label, text_body(Theme::INK));
    for (const Extra& e : extras)
        sheet += button_rules_for(e.colours, selector(e.role, "QPushButton")) + u'\n';
    // More specific than the 11 pt of apply_table_style's QTableView rule, so
    // it wins wherever the role is set. (Headings keep their size: a header
    // sizes its sections by its own font, whatever a section rule says.)
    return sheet + rule(StyleRole::compact_table, QStringLiteral("font-size: 9pt;"), "QTableView");
}

}  // namespace

// Joins the groups of role rules into one sheet. Where two selectors weigh the same, the later
// rule wins, so moving a group can change a look when a widget matches rules of both.
QString Theme::base_style_sheet() {
    return label_rules() + surface_rules() + toast_rules() + kind_button_rules() +
           tool_button_rules() + nav_button_rules() + segment_rules() + tab_view_rules() +
           entry_rules() + mark_rules() + report_rules();
}

void Theme::apply_base_style(QApplication& app) {
    // A flag on the application first: set_role runs for every widget built.
    if (app.property(BASE_SHEET_PROPERTY).toBool()) return;
    const QString sheet = app.styleSheet();
    // The text is searched as well as the flag, so rules that already stand in the sheet are not
    // appended again even when the flag is unset. Code that changes the application's sheet later
    // must keep the old text: once the flag is set, the base rules are not put back.
    if (!sheet.contains(QLatin1String(BASE_SHEET_MARKER))) {
        app.setStyleSheet(sheet + QLatin1Char('\n') + QLatin1String(BASE_SHEET_MARKER) +
                          QLatin1Char('\n') + base_style_sheet());
    }
    app.setProperty(BASE_SHEET_PROPERTY, true);
}

// Call it as often as needed to switch a look, for instance from tab to current_tab. Without a
// QApplication the property is still written, just with no sheet to match it.
void Theme::set_role(QWidget* widget, StyleRole role) {
    if (widget == nullptr) return;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        apply_base_style(*app);
    }
    const QString name = role_name(role);
    // Setting the role a widget already has ends here, without the cost of polishing. A widget
    // without a role gives an empty string, which equals none of the names, so the first role goes
    // through.
    if (widget->property(ROLE_PROPERTY).toString() == name) return;
    widget->setProperty(ROLE_PROPERTY, name);
    repolish(widget);
}

// Builds a button from its options, and the parent owns it. A width or height of 0 is not fixed,
// which leaves that side to the layout. The font is set on the button because the role rules name
// none.
QPushButton* Theme::make_button(QWidget* parent, const ButtonOptions& options) {
    auto* button = new QPushButton(options.text, parent);
    if (options.object_name != nullptr) button->setObjectName(QLatin1String(options.object_name));
    button->setFont(font(options.font_size, options.bold));
    button->setCursor(Qt::PointingHandCursor);
    // Inside a QDialog a QPushButton is auto-default unless told otherwise, and Return would then
    // press whichever one has the focus or comes first.
    button->setAutoDefault(false);
    if (options.width > 0) button->setFixedWidth(options.width);
    if (options.height > 0) button->setFixedHeight(options.height);
    if (options.compact) set_compact(button);
    set_role(button, options.role);
    return button;
}

// Works one way: the property is set and there is no call here to take it back. The early return
// also spares a button that is already compact from being polished again.
void Theme::set_compact(QPushButton* button) {
    if (button == nullptr || button->property(COMPACT_PROPERTY).toBool()) return;
    button->setProperty(COMPACT_PROPERTY, true);
    repolish(button);
}

void Theme::center_window(QWidget* window, int width, int height) {
    if (window == nullptr) return;
    // Let the window settle its pending layout first, so a later layout pass
    // does not undo the size set here.
    window->ensurePolished();
    // The null receiver means that waiting layout requests of other widgets in this thread are
    // delivered too, not just those of this window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    QScreen* screen = window->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    // With no screen there is nothing to centre on, so the window gets its size and its position
    // is left alone.
    if (screen == nullptr) {
        window->resize(width, height);
        return;
    }
    // The frame is not known before the window shows: room for a title bar
    // above and an edge on the other sides.
    constexpr int TITLE_BAR = 40;
    constexpr int EDGE = 8;
    const QRect room = screen->availableGeometry();
    // On a screen with 1366 x 768 px free the limits are 1366 - 16 = 1350 and 768 - 40 - 8 = 720,
    // so a window asked for at 1000 x 900 becomes 1000 x 720. These limits also keep the ranges of
    // the two clamps below in order, which std::clamp requires.
    width = std::min(width, room.width() - 2 * EDGE);
    height = std::min(height, room.height() - TITLE_BAR - EDGE);
    window->resize(width, height);
    // The centre is that of the full screen, while the limits come from the area free of task
    // bars. At 800 x 600 on a 1920 x 1080 screen starting at 0, x is 960 - 400 = 560 and y is 540
    // - 300 = 240. The screen's own x and y are added for a second monitor, whose origin is not 0.
    const QRect geometry = screen->geometry();
    const int x = geometry.x() + geometry.width() / 2 - width / 2;
    const int y = geometry.y() + geometry.height() / 2 - height / 2;
    // QRect::right() and bottom() give the last pixel inside, one less than left plus width, hence
    // the + 1. The clamp moves a window just as far as it takes to stay in the free area, with
    // room for its title bar.
    window->move(std::clamp(x, room.left() + EDGE, room.right() + 1 - EDGE - width),
                 std::clamp(y, room.top() + TITLE_BAR, room.bottom() + 1 - EDGE - height));
}

}  // namespace pos
