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

#include <iterator>

#include "ui/app_icon.h"

namespace pos {

namespace {

constexpr int kTableRowHeight = 40;
constexpr int kScrollBarWidth = 16;
constexpr const char* kTableSheetMarker = "/* velmora-table-style */";
constexpr const char* kTableConfiguredProperty = "velmora_table_configured";

bool g_fonts_registered = false;

QString env_folder(const char* name) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QString() : QString::fromLocal8Bit(value);
}

// Style sheet rules that should reach one widget and not its children: the
// widget carries a property and the rule selects on it.
void set_own_sheet(QWidget* widget, const char* role, const QString& body) {
    widget->setProperty("velmora_style", QString::fromLatin1(role));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setStyleSheet(
        QStringLiteral("*[velmora_style=\"%1\"] { %2 }").arg(QLatin1String(role), body));
}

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
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            if (auto* table = qobject_cast<QTableView*>(watched);
                table && !table->property(kTableConfiguredProperty).toBool()) {
                QHeaderView* rows = table->verticalHeader();
                const int style_default = rows->style()->pixelMetric(
                    QStyle::PM_HeaderDefaultSectionSizeVertical, nullptr, rows);
                if (rows->defaultSectionSize() == style_default) Theme::configure_table(table);
                table->setProperty(kTableConfiguredProperty, true);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

QString find_resource_folder(const QString& relative) {
    QStringList bases;
    if (QCoreApplication::instance() != nullptr) {
        QDir dir(QCoreApplication::applicationDirPath());
        for (int up = 0; up < 4; ++up) {
            bases << dir.absolutePath();
            if (!dir.cdUp()) break;
        }
    }
    bases << QDir::currentPath();
#ifdef VELMORA_SOURCE_DIR
    bases << QStringLiteral(VELMORA_SOURCE_DIR);
#endif
    for (const QString& base : bases) {
        const QFileInfo candidate(base + QLatin1Char('/') + relative);
        if (candidate.isDir()) return candidate.absoluteFilePath();
    }
    return QString();
}

bool Theme::register_fonts() {
    if (g_fonts_registered) return true;
    QString dir = env_folder("VELMORA_RESOURCES_DIR");
    dir = dir.isEmpty() ? find_resource_folder(QStringLiteral("resources/fonts"))
                        : dir + QStringLiteral("/fonts");
    if (dir.isEmpty()) return false;

    auto add = [&dir](const char* file) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(file);
        return QFileInfo::exists(path) && QFontDatabase::addApplicationFont(path) >= 0;
    };
    const bool regular = add("Montserrat-Regular.ttf");
    const bool bold = add("Montserrat-Bold.ttf");
    // The italics are optional: the toolkit slants the regular face otherwise.
    add("Montserrat-Italic.ttf");
    add("Montserrat-BoldItalic.ttf");
    g_fonts_registered =
        regular && bold && QFontDatabase::families().contains(QLatin1String(FONT_FAMILY));
    return g_fonts_registered;
}

bool Theme::fonts_registered() { return g_fonts_registered; }

QFont Theme::font(int size, bool bold, bool italic) {
    QFont f(QString::fromLatin1(FONT_FAMILY));
    f.setPointSize(size);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

namespace {

struct ButtonColours {
    const char* fill;
    const char* hover;
    const char* text;
    const char* frame;  // nullptr: no frame
};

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
    return {Theme::PRIMARY, Theme::PRIMARY_HOVER, "#ffffff", nullptr};
}

// The rules of a button's colours for the buttons `selector` picks.
QString button_rules(const ButtonColours& c, const QString& selector) {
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

}  // namespace

QString Theme::get_button_style(const QString& kind) {
    return button_rules(button_colours(kind), QStringLiteral("QPushButton"));
}

QString Theme::get_input_style() {
    // min/max-height are the content box: the frame adds the rest of
    // INPUT_HEIGHT. The font comes from apply_input_style (setFont), so an
    // entry that wants another size keeps it.
    const int content = INPUT_HEIGHT - 2 * INPUT_BORDER_WIDTH;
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

QString Theme::get_combo_style() {
    const int content = INPUT_HEIGHT - 2 * INPUT_BORDER_WIDTH;
    const QString arrow = arrow_image("combo_arrow.svg");
    const QString arrow_rule = arrow.isEmpty()
                                   ? QString()
                                   : QStringLiteral(
                                         " QComboBox::down-arrow { image: url(%1); width: 12px;"
                                         " height: 12px; }")
                                         .arg(arrow);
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

void Theme::apply_input_style(QLineEdit* entry) {
    if (entry == nullptr) return;
    entry->setStyleSheet(get_input_style());
    entry->setFont(font(FONT_SIZE_NORMAL));
    entry->setFixedHeight(INPUT_HEIGHT);
    QPalette palette = entry->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(QLatin1String(TEXT_MUTED)));
    entry->setPalette(palette);
}

void Theme::apply_combo_style(QComboBox* combo) {
    if (combo == nullptr) return;
    combo->setStyleSheet(get_combo_style());
    combo->setFont(font(12));
    combo->setFixedHeight(INPUT_HEIGHT);
}

QString Theme::get_scrollbar_style() {
    const QString up = arrow_image("scroll_up.svg");
    const QString down = arrow_image("scroll_down.svg");
    const QString left = arrow_image("scroll_left.svg");
    const QString right = arrow_image("scroll_right.svg");
    auto image = [](const QString& path) {
        return path.isEmpty() ? QString() : QStringLiteral(" image: url(%1);").arg(path);
    };
    const int w = kScrollBarWidth;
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

void Theme::configure_table(QTableView* table) {
    if (table == nullptr) return;
    QHeaderView* rows = table->verticalHeader();
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(kTableRowHeight);
    table->setFrameShape(QFrame::NoFrame);
    table->setProperty(kTableConfiguredProperty, true);
}

void Theme::apply_table_style(QApplication& app) {
    apply_base_style(app);
    const QString sheet = app.styleSheet();
    if (sheet.contains(QLatin1String(kTableSheetMarker))) return;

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
    app.setStyleSheet(sheet + QLatin1Char('\n') + QLatin1String(kTableSheetMarker) +
                      QLatin1Char('\n') + table + QLatin1Char(' ') + get_scrollbar_style());

    // Every text is FONT_FAMILY; a widget that names no size shows the
    // normal one. (The style sheets leave fonts alone, so setFont counts.)
    QApplication::setFont(font(FONT_SIZE_NORMAL));

    // A style sheet cannot give hint texts their colour.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::PlaceholderText, QColor(QLatin1String(TEXT_MUTED)));
    QApplication::setPalette(palette);

    app.installEventFilter(new TableRowHeightFilter(&app));
}

void Theme::apply_card_style(QWidget* widget) {
    if (widget == nullptr) return;
    set_own_sheet(
        widget, "card",
        QStringLiteral("background-color: %1; border: %2px solid %3; border-radius: %4px;")
            .arg(QLatin1String(BG_SECONDARY))
            .arg(BORDER_WIDTH)
            .arg(QLatin1String(BORDER))
            .arg(CORNER_RADIUS));
}

void Theme::apply_shadow_card(QWidget* widget) {
    if (widget == nullptr) return;
    set_own_sheet(widget, "shadow_card",
                  QStringLiteral("background-color: %1; border: 2px solid %2; border-radius: %3px;")
                      .arg(QLatin1String(BG_SECONDARY), QLatin1String(ACCENT))
                      .arg(CORNER_RADIUS));
}

void Theme::apply_header_style(QWidget* widget) {
    if (widget == nullptr) return;
    set_own_sheet(widget, "header", QStringLiteral("background: transparent; border: none;"));
    const auto labels = widget->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    for (QLabel* label : labels) {
        label->setFont(font(24, true));
        label->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(PRIMARY)));
    }
}

// --- role selectors ----------------------------------------------------------

namespace {

constexpr const char* kBaseSheetMarker = "/* velmora-base-style */";
constexpr const char* kRoleProperty = "role";

// In the order of StyleRole.
constexpr const char* kRoleNames[] = {
    "primary_label",
    "text_label",
    "secondary_label",
    "muted_label",
    "accent_label",
    "success_label",
    "danger_label",
    "warning_label",
    "info_label",
    "inverse_label",
    "icon_label",
    "page",
    "surface",
    "sunken",
    "card",
    "shadow_card",
    "bar",
    "underlined_bar",
    "inset",
    "segmented",
    "tab",
    "current_tab",
    "separator",
    "strong_separator",
    "primary_button",
    "accent_button",
    "success_button",
    "danger_button",
    "warning_button",
    "secondary_button",
    "outline_button",
    "segment_button",
    "flat_button",
    "bare_entry",
    "chart_panel",
    "header_strip",
    "paper_backdrop",
    "paper",
    "ink_label",
    "sunken_button",
    "danger_outline_button",
    "pdf_button",
    "excel_button",
    "compact_table",
};
static_assert(std::size(kRoleNames) == static_cast<std::size_t>(StyleRole::compact_table) + 1,
              "one name per role");

// `type[role="name"]`, the selector of one role.
QString selector(StyleRole role, const char* type = "*") {
    return QStringLiteral("%1[%2=\"%3\"]")
        .arg(QLatin1String(type), QLatin1String(kRoleProperty), Theme::role_name(role));
}

QString rule(StyleRole role, const QString& body, const char* type = "*") {
    return QStringLiteral("%1 { %2 }\n").arg(selector(role, type), body);
}

QString text_rule(StyleRole role, const char* colour) {
    return rule(role, QStringLiteral("color: %1; background: transparent; border: none;")
                          .arg(QLatin1String(colour)));
}

QString fill_rule(StyleRole role, const char* fill) {
    return rule(role, QStringLiteral("background: %1;").arg(QLatin1String(fill)));
}

// A fill with a frame of `frame_width` px and `radius` px corners.
QString box_rule(StyleRole role, const char* fill, int frame_width, const char* frame, int radius) {
    return rule(role, QStringLiteral("background: %1; border: %2px solid %3; border-radius: %4px;")
                          .arg(QLatin1String(fill))
                          .arg(frame_width)
                          .arg(QLatin1String(frame))
                          .arg(radius));
}

QString label_rules() {
    return text_rule(StyleRole::primary_label, Theme::PRIMARY) +
           text_rule(StyleRole::text_label, Theme::TEXT_PRIMARY) +
           text_rule(StyleRole::secondary_label, Theme::TEXT_SECONDARY) +
           text_rule(StyleRole::muted_label, Theme::TEXT_MUTED) +
           text_rule(StyleRole::accent_label, Theme::ACCENT) +
           text_rule(StyleRole::success_label, Theme::SUCCESS) +
           text_rule(StyleRole::danger_label, Theme::DANGER) +
           text_rule(StyleRole::warning_label, Theme::WARNING) +
           text_rule(StyleRole::info_label, Theme::INFO) +
           text_rule(StyleRole::inverse_label, "#ffffff") +
           text_rule(StyleRole::ink_label, Theme::INK) +
           rule(StyleRole::icon_label, QStringLiteral("background: transparent; border: none;"));
}

QString surface_rules() {
    const int b = Theme::BORDER_WIDTH;
    return fill_rule(StyleRole::page, Theme::BG_PRIMARY) +
           fill_rule(StyleRole::surface, Theme::BG_SECONDARY) +
           fill_rule(StyleRole::sunken, Theme::BG_ACCENT) +
           box_rule(StyleRole::card, Theme::BG_SECONDARY, b, Theme::BORDER, Theme::CORNER_RADIUS) +
           box_rule(StyleRole::shadow_card, Theme::BG_SECONDARY, 2, Theme::ACCENT,
                    Theme::CORNER_RADIUS) +
           box_rule(StyleRole::bar, Theme::BG_PRIMARY, b, Theme::BORDER, 0) +
           rule(StyleRole::underlined_bar,
                QStringLiteral("background: %1; border-bottom: %2px solid %3;")
                    .arg(QLatin1String(Theme::BG_PRIMARY))
                    .arg(b)
                    .arg(QLatin1String(Theme::BORDER))) +
           rule(StyleRole::inset, QStringLiteral("background: %1; border-radius: %2px;")
                                      .arg(QLatin1String(Theme::BG_ACCENT))
                                      .arg(Theme::CORNER_RADIUS)) +
           box_rule(StyleRole::segmented, Theme::BG_ACCENT, b, Theme::BORDER,
                    Theme::CORNER_RADIUS) +
           box_rule(StyleRole::tab, Theme::BG_ACCENT, b, Theme::BORDER, Theme::CORNER_RADIUS) +
           box_rule(StyleRole::current_tab, Theme::PRIMARY, b, Theme::PRIMARY,
                    Theme::CORNER_RADIUS) +
           rule(StyleRole::separator,
                QStringLiteral("background: %1; border: none;").arg(QLatin1String(Theme::BORDER))) +
           rule(StyleRole::strong_separator, QStringLiteral("background: %1; border: none;")
                                                 .arg(QLatin1String(Theme::BORDER_STRONG))) +
           box_rule(StyleRole::chart_panel, Theme::BG_PRIMARY, b, Theme::BORDER, 15) +
           fill_rule(StyleRole::header_strip, Theme::PRIMARY) +
           fill_rule(StyleRole::paper_backdrop, Theme::PAPER_BACKDROP) +
           fill_rule(StyleRole::paper, Theme::PAPER);
}

QString button_role_rules() {
    struct Kind {
        StyleRole role;
        const char* kind;
    };
    constexpr Kind kinds[] = {
        {StyleRole::primary_button, "primary"}, {StyleRole::accent_button, "accent"},
        {StyleRole::success_button, "success"}, {StyleRole::danger_button, "danger"},
        {StyleRole::warning_button, "warning"}, {StyleRole::secondary_button, "secondary"},
        {StyleRole::outline_button, "outline"},
    };
    QString sheet;
    for (const Kind& k : kinds)
        sheet += button_rules(button_colours(QString::fromLatin1(k.kind)),
                              selector(k.role, "QPushButton")) +
                 u'\n';
    struct Extra {
        StyleRole role;
        ButtonColours colours;
    };
    const Extra extras[] = {
        {StyleRole::sunken_button,
         {Theme::BG_ACCENT, Theme::BORDER, Theme::TEXT_SECONDARY, Theme::BORDER}},
        {StyleRole::danger_outline_button,
         {"transparent", Theme::ALERT_DANGER_BG, Theme::DANGER, Theme::DANGER}},
        {StyleRole::pdf_button, {Theme::PDF_RED, Theme::PDF_RED_HOVER, "#ffffff", nullptr}},
        {StyleRole::excel_button,
         {Theme::EXCEL_GREEN, Theme::EXCEL_GREEN_HOVER, "#ffffff", nullptr}},
    };
    for (const Extra& e : extras)
        sheet += button_rules(e.colours, selector(e.role, "QPushButton")) + u'\n';
    // After the kinds: the same weight, so the later rule's padding wins.
    sheet += QStringLiteral("QPushButton[compact=\"true\"] { padding: 0px 4px; }\n");

    const QString segment = selector(StyleRole::segment_button, "QPushButton");
    sheet += QStringLiteral(
                 "%1 { background: transparent; color: %2; border: none; border-radius: %3px;"
                 " padding: 6px; }\n"
                 "%1:hover { background: %4; }\n"
                 "%1:checked { background: %5; color: %6; }\n")
                 .arg(segment, QLatin1String(Theme::TEXT_SECONDARY))
                 .arg(Theme::INPUT_CORNER_RADIUS)
                 .arg(QLatin1String(Theme::BORDER), QLatin1String(Theme::ACCENT),
                      QLatin1String(Theme::BG_SECONDARY));
    sheet += rule(StyleRole::flat_button, QStringLiteral("background: transparent; border: none;"),
                  "QPushButton");
    return sheet;
}

// More specific than the 11 pt of apply_table_style's QTableView rule, so
// it wins wherever the role is set. (Headings keep their size: a header
// sizes its sections by its own font, whatever a section rule says.)
QString table_role_rules() {
    return rule(StyleRole::compact_table, QStringLiteral("font-size: 9pt;"), "QTableView");
}

QString entry_role_rules() {
    return rule(StyleRole::bare_entry,
                QStringLiteral("background: transparent; border: none; color: %1;")
                    .arg(QLatin1String(Theme::TEXT_PRIMARY)),
                "QLineEdit");
}

}  // namespace

QString Theme::role_name(StyleRole role) {
    return QLatin1String(kRoleNames[static_cast<std::size_t>(role)]);
}

QString Theme::base_style_sheet() {
    return label_rules() + surface_rules() + button_role_rules() + entry_role_rules() +
           table_role_rules();
}

void Theme::apply_base_style(QApplication& app) {
    const QString sheet = app.styleSheet();
    if (sheet.contains(QLatin1String(kBaseSheetMarker))) return;
    app.setStyleSheet(sheet + QLatin1Char('\n') + QLatin1String(kBaseSheetMarker) +
                      QLatin1Char('\n') + base_style_sheet());
}

void Theme::set_role(QWidget* widget, StyleRole role) {
    if (widget == nullptr) return;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        apply_base_style(*app);
    }
    const QString name = role_name(role);
    if (widget->property(kRoleProperty).toString() == name) return;
    widget->setProperty(kRoleProperty, name);
    // Selectors on dynamic properties are matched when a widget is polished.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}

QPushButton* Theme::make_button(QWidget* parent, const ButtonSpec& spec) {
    auto* button = new QPushButton(spec.text, parent);
    if (spec.object_name != nullptr) button->setObjectName(QLatin1String(spec.object_name));
    button->setFont(font(spec.font_size, spec.bold));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    if (spec.width > 0) button->setFixedWidth(spec.width);
    if (spec.height > 0) button->setFixedHeight(spec.height);
    if (spec.compact) button->setProperty("compact", true);
    set_role(button, spec.role);
    return button;
}

QLabel* Theme::make_label(QWidget* parent, const QString& text, StyleRole role, int size, bool bold,
                          const char* object_name) {
    auto* label = new QLabel(text, parent);
    if (object_name != nullptr) label->setObjectName(QLatin1String(object_name));
    label->setFont(font(size, bold));
    set_role(label, role);
    return label;
}

void Theme::center_window(QWidget* window, int width, int height) {
    if (window == nullptr) return;
    // Let the window settle its pending layout first, so a later layout pass
    // does not undo the size set here.
    window->ensurePolished();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    QScreen* screen = window->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    window->resize(width, height);
    if (screen == nullptr) return;
    const QRect geometry = screen->geometry();
    window->move(geometry.x() + geometry.width() / 2 - width / 2,
                 geometry.y() + geometry.height() / 2 - height / 2);
}

}  // namespace pos
