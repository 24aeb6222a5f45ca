#pragma once

#include <QString>

class QApplication;
class QComboBox;
class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace pos {

// What a widget is, for the base style sheet (Theme::set_role). Each role
// fixes colours, fill, frame and corners; none sets a font, so the size and
// weight a screen gives with setFont (Theme::font) always hold.
enum class StyleRole {
    // Texts (labels, check boxes, buttons drawn as links): the colour, no
    // fill, no frame.
    primary_label,            // PRIMARY: titles and headings
    text_label,               // TEXT_PRIMARY: body text, field labels
    secondary_label,          // TEXT_SECONDARY: subtitles, hints
    muted_label,              // TEXT_MUTED: captions, counters
    accent_label,             // ACCENT
    success_label,            // SUCCESS
    danger_label,             // DANGER
    warning_label,            // WARNING
    info_label,               // INFO
    inverse_label,            // white, on PRIMARY or a coloured fill
    inverse_secondary_label,  // light grey (#E0E0E0): a subtitle under an inverse title
    icon_label,               // no fill, no frame: a label that holds a pixmap

    // Surfaces. A plain QWidget, a QFrame, a dialog or a main window paints
    // them by itself; any other QWidget subclass needs
    // Qt::WA_StyledBackground.
    page,              // BG_PRIMARY: the backdrop of a window or screen
    surface,           // BG_SECONDARY: dialogs, forms
    sunken,            // BG_ACCENT: a recessed backdrop
    transparent,       // no fill, no frame: a holder that shows its parent
    card,              // BG_SECONDARY, BORDER frame, CORNER_RADIUS corners
    shadow_card,       // BG_SECONDARY, 2 px ACCENT frame: the card in focus
    sunken_card,       // BG_ACCENT, BORDER frame, CORNER_RADIUS corners: a figure card
    bar,               // BG_PRIMARY, BORDER frame, square: header bars, side bars
    underlined_bar,    // BG_PRIMARY, a BORDER line at the bottom only
    content_area,      // BG_ACCENT, BORDER frame, 15 px corners: where screens show
    inset,             // BG_ACCENT, CORNER_RADIUS, no frame: search boxes, strips
    segmented,         // BG_ACCENT, BORDER frame, CORNER_RADIUS: holds segment_button
    tab,               // BG_ACCENT, BORDER frame, CORNER_RADIUS: a tab's box
    current_tab,       // PRIMARY fill and frame: the selected tab's box
    separator,         // BORDER fill: a thin QFrame line
    strong_separator,  // BORDER_STRONG fill
    plain_list,        // BG_SECONDARY, no frame: a list or table without its box
    panel,             // BG_PRIMARY, BORDER frame, 15 px corners: a page-sized card
    banner,            // PRIMARY fill, 15 px corners, no frame: a page's head band
    tile,              // BG_ACCENT, BORDER frame, 10 px corners: a choice among equals
    danger_card,       // a `card` with a DANGER frame: irreversible actions
    form_card,         // BG_ACCENT, BORDER frame, 15 px corners: a form on a page
    primary_strip,     // PRIMARY fill, no frame, square: the header strip of a card or window

    // Toasts: the frame in the kind's colours and the message inside it.
    success_toast,
    danger_toast,
    warning_toast,
    info_toast,

    // Buttons (QPushButton). The kinds of get_button_style:
    primary_button,
    accent_button,
    success_button,
    danger_button,
    warning_button,
    secondary_button,
    outline_button,
    light_success_button,  // SUCCESS_LIGHT, SUCCESS under the pointer
    info_button,           // INFO, INFO_HOVER under the pointer, white text
    link_button,           // no fill, no frame, DANGER text, BG_ACCENT under the pointer
    // Small buttons: INPUT_CORNER_RADIUS corners, no padding of their own.
    tool_button,          // BG_ACCENT, BORDER under the pointer
    outline_tool_button,  // PRIMARY text and frame, BG_ACCENT under the pointer
    danger_tool_button,   // DANGER with white text, DANGER_HOVER under the pointer
    danger_icon_button,   // no fill, ALERT_DANGER_BG under the pointer
    muted_danger_button,  // TEXT_MUTED text, DANGER under the pointer, no fill
    // Menu entries: text at the left, INPUT_CORNER_RADIUS corners.
    nav_button,          // TEXT_SECONDARY on no fill, BG_ACCENT under the pointer
    current_nav_button,  // white on PRIMARY, PRIMARY_HOVER under the pointer
    segment_button,      // checkable part of a `segmented` switch: ACCENT when checked
    flat_button,         // no fill, no frame: icon-only buttons inside other controls
    muted_flat_button,   // flat_button in TEXT_MUTED, TEXT_SECONDARY under the pointer
    ghost_button,        // no fill, 2 px BORDER frame, TEXT_SECONDARY, BG_ACCENT under the pointer
    danger_outline_button,  // no fill, DANGER frame and text, ALERT_DANGER_BG under the pointer

    // Tab views (QTabWidget): no pane; a BG_ACCENT bar of tabs, centred; the
    // selected tab PRIMARY (PRIMARY_HOVER under the pointer) in white.
    tab_view,

    // Entries (QLineEdit); check boxes.
    bare_entry,      // no fill, no frame, TEXT_PRIMARY: an entry inside an `inset`
    password_entry,  // shows '*' for each character (with apply_input_style)
    check_box,       // TEXT_SECONDARY, a 16 px box that fills with ACCENT when checked

    // State marks: a pill of the colour with white text (labels), and a dot
    // of the colour (a 12 x 12 widget).
    success_badge,
    warning_badge,
    danger_badge,
    success_dot,
    warning_dot,
    danger_dot,

    // Reports: a page preview and its export buttons.
    paper_backdrop,  // PAPER_BACKDROP: the desk a page preview lies on
    paper,           // white, square: a printed page
    ink_label,       // INK: text printed on a page
    sunken_button,   // BG_ACCENT, BORDER frame and hover: a square icon button
    pdf_button,      // PDF_RED: writes a PDF
    excel_button,    // EXCEL_GREEN: writes a spreadsheet
    compact_table,   // QTableView: 9 pt cells (a page preview, a small window)
};

// What Theme::make_button builds. Designated initialisers read best:
//   Theme::make_button(parent, {.text = "GUARDAR", .role = StyleRole::success_button,
//                               .object_name = "btn_guardar", .width = 280, .height = 45});
struct ButtonOptions {
    QString text;
    StyleRole role = StyleRole::primary_button;
    const char* object_name = nullptr;
    int font_size = 13;  // Theme::FONT_SIZE_NORMAL
    bool bold = true;
    int width = 0;         // > 0: fixed width
    int height = 0;        // > 0: fixed height
    bool compact = false;  // tight padding (0 4 px) for small fixed-size buttons
};

// The one place that fixes colours, fonts and widget styles. Screens name
// colours only through these constants and style helpers.
struct Theme {
    static constexpr const char* PRIMARY = "#1e293b";
    static constexpr const char* PRIMARY_HOVER = "#334155";
    static constexpr const char* ACCENT = "#2563eb";
    static constexpr const char* ACCENT_HOVER = "#1d4ed8";
    static constexpr const char* SUCCESS = "#059669";
    static constexpr const char* SUCCESS_HOVER = "#047857";
    static constexpr const char* SUCCESS_LIGHT = "#10b981";
    static constexpr const char* DANGER = "#e11d48";
    static constexpr const char* DANGER_HOVER = "#be123c";
    static constexpr const char* WARNING = "#d97706";
    static constexpr const char* WARNING_HOVER = "#b45309";
    static constexpr const char* INFO = "#0284c7";
    static constexpr const char* INFO_HOVER = "#0369a1";
    static constexpr const char* ALERT_SUCCESS_BG = "#f0fdf4";
    static constexpr const char* ALERT_SUCCESS_BORDER = "#86efac";
    static constexpr const char* ALERT_DANGER_BG = "#fff1f2";
    static constexpr const char* ALERT_DANGER_BORDER = "#fda4af";
    static constexpr const char* ALERT_WARNING_BG = "#fffbeb";
    static constexpr const char* ALERT_WARNING_BORDER = "#fcd34d";
    static constexpr const char* ALERT_INFO_BG = "#f0f9ff";
    static constexpr const char* ALERT_INFO_BORDER = "#7dd3fc";
    static constexpr const char* TOAST_SUCCESS_BG = "#D1FAE5";
    static constexpr const char* TOAST_SUCCESS_TEXT = "#065F46";
    static constexpr const char* TOAST_DANGER_BG = "#FEE2E2";
    static constexpr const char* TOAST_DANGER_TEXT = "#991B1B";
    static constexpr const char* TOAST_WARNING_BG = "#FEF3C7";
    static constexpr const char* TOAST_WARNING_TEXT = "#92400E";
    static constexpr const char* TOAST_INFO_BG = "#DBEAFE";
    static constexpr const char* TOAST_INFO_TEXT = "#1E40AF";
    static constexpr const char* BG_PRIMARY = "#f8fafc";
    static constexpr const char* BG_SECONDARY = "#ffffff";
    static constexpr const char* BG_ACCENT = "#f1f5f9";
    static constexpr const char* BORDER = "#e2e8f0";
    static constexpr const char* BORDER_STRONG = "#cbd5e1";
    static constexpr const char* TEXT_PRIMARY = "#0f172a";
    static constexpr const char* TEXT_SECONDARY = "#475569";
    static constexpr const char* TEXT_MUTED = "#94a3b8";
    static constexpr const char* INPUT_FG_COLOR = "#ffffff";
    static constexpr const char* INPUT_BORDER_COLOR = "#e2e8f0";
    static constexpr const char* INPUT_BORDER_HOVER = "#2563eb";
    // Reports: the dashboard's accent, the export buttons, a page preview.
    static constexpr const char* INDIGO = "#6366f1";
    static constexpr const char* INDIGO_BG = "#e0e7ff";
    static constexpr const char* PDF_RED = "#b91c1c";
    static constexpr const char* PDF_RED_HOVER = "#991b1b";
    static constexpr const char* EXCEL_GREEN = "#1d6f42";
    static constexpr const char* EXCEL_GREEN_HOVER = "#185c37";
    static constexpr const char* PAPER_BACKDROP = "#d1d5db";
    static constexpr const char* PAPER = "#ffffff";
    static constexpr const char* INK = "#000000";

    static constexpr const char* FONT_FAMILY = "Montserrat";
    static constexpr int FONT_SIZE_SMALL = 11;
    static constexpr int FONT_SIZE_NORMAL = 13;
    static constexpr int FONT_SIZE_LARGE = 16;
    static constexpr int FONT_SIZE_XL = 22;
    static constexpr int FONT_SIZE_XXL = 32;
    static constexpr int CORNER_RADIUS = 8;
    static constexpr int BORDER_WIDTH = 1;
    static constexpr int INPUT_HEIGHT = 42;
    static constexpr int INPUT_BORDER_WIDTH = 1;
    static constexpr int INPUT_CORNER_RADIUS = 6;

    // Registers Montserrat-Regular/Bold (and the italics when present) from
    // `resources/fonts`; false when that failed (the toolkit then substitutes).
    static bool register_fonts();
    // True once register_fonts succeeded.
    static bool fonts_registered();
    // FONT_FAMILY at `size` points.
    static QFont font(int size, bool bold = false, bool italic = false);

    // Style sheets for a QPushButton of a kind ("primary", "accent",
    // "success", "danger", "warning", "secondary", "outline",
    // "light_success"; any other kind gives "primary"). Colours and shape
    // only: the button keeps the font it is given with setFont.
    static QString get_button_style(const QString& kind = QStringLiteral("primary"));
    // Style sheet for a QLineEdit (get_input_params) and a QComboBox
    // (get_combo_params).
    static QString get_input_style(int height = INPUT_HEIGHT);
    static QString get_combo_style();
    // The style sheets above plus the font (FONT_FAMILY 13, resp. 12; set
    // with setFont so a caller may change the size afterwards), the fixed
    // height (INPUT_HEIGHT unless an entry asks for another) and the hint
    // colour TEXT_MUTED.
    static void apply_input_style(QLineEdit* entry, int height = INPUT_HEIGHT);
    static void apply_combo_style(QComboBox* combo);
    // Style sheet of the classic scroll bars: arrow buttons at both ends of
    // the trough, the thumb between them.
    static QString get_scrollbar_style();

    // Program-wide styles set once at start: the base style sheet of the
    // roles, the program font (FONT_FAMILY, FONT_SIZE_NORMAL), tables,
    // headings, scroll bars.
    // Besides the style sheet it sets the row height of every QTableView
    // that is polished afterwards (an application event filter), unless the
    // screen already chose one; the hint colour of entries goes into the
    // application palette.
    static void apply_table_style(QApplication& app);
    // Row height 40 for one table, for screens built before
    // apply_table_style ran or that reset their header.
    static void configure_table(QTableView* table);
    // The card and shadow_card roles; a header: no fill, and its direct
    // labels in bold 24 with primary_label.
    static void apply_card_style(QWidget* widget);
    static void apply_shadow_card(QWidget* widget);
    static void apply_header_style(QWidget* widget);

    // --- Role selectors -----------------------------------------------------
    // Gives `widget` its role: the dynamic property "role" (the enumerator's
    // name) that the base style sheet selects on, e.g. *[role="muted_label"].
    // May be called again at any time to change the role: a widget already
    // polished is re-polished so the new look shows at once. The first call
    // installs the base style sheet on the application. A style sheet set on
    // the widget or an ancestor outranks the base sheet, so screens set none.
    static void set_role(QWidget* widget, StyleRole role);
    // Tight padding (0 4 px) for a small fixed-size button of a kind role,
    // so its text fits; make_button's `compact` does the same.
    static void set_compact(QPushButton* button);
    // The property value for `role` ("muted_label"), for selectors and tests.
    static QString role_name(StyleRole role);
    // The rules of every role, in one sheet.
    static QString base_style_sheet();
    // Adds base_style_sheet to the application's sheet once; later calls do
    // nothing. Theme owns the application's sheet: add to it, never replace
    // it.
    static void apply_base_style(QApplication& app);

    // A push button as every screen builds one: text, role, object name,
    // FONT_FAMILY at options.font_size (bold unless told), the pointing hand,
    // never the dialog's default button (Enter stays with the entries) and
    // the fixed width and height when given. Icons, tips and signals are the
    // caller's.
    static QPushButton* make_button(QWidget* parent, const ButtonOptions& options);

    // width x height with the top-left at (screen/2 - size/2), after the
    // window has settled its pending layout. A window larger than the
    // screen's free area (less room for a title bar) is made to fit it, and
    // kept on it.
    static void center_window(QWidget* window, int width, int height);
};

// The folder `relative` (e.g. "resources/fonts") next to the program or in one
// of the three folders above it, else in the working folder, else in the
// source tree; empty when none of them has it.
QString find_resource_folder(const QString& relative);

}  // namespace pos
