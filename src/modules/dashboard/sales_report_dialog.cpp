/*
 * Lists the sales of a typed date range on a paper-like sheet and hands sales of that range to the
 * PDF and spreadsheet writers. Reads share one chain: checked_range validates the entries,
 * read_sales queries the store with them, and sales_to_export also turns away an empty result. An
 * empty optional from any of these means that the person has already seen a message, so callers
 * simply return. Exports query the store again instead of taking the table's rows, so a file can
 * differ from the list on screen if the dates were edited without filtering.
 */
#include "modules/dashboard/sales_report_dialog.h"

#include <exception>

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

#include "components/compact_table.h"
#include "components/sale_list_model.h"
#include "components/sales_documents.h"
#include "core/database_manager.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {
namespace {

// The sheet is taller than the dialog, whose HEIGHT is 800, which is why build_preview places it
// inside a scrolling frame.
constexpr int SHEET_WIDTH = 800;
constexpr int SHEET_HEIGHT = 1100;
constexpr int PREVIEW_ROW_HEIGHT = 30;
// Shared by the prefilled entries, the validity check and the example in the warning, so what the
// dialog writes is also what it accepts.
constexpr const char* DATE_FORMAT = "yyyy-MM-dd";

// The entry starts filled with `date`; the placeholder appears only after the person clears it.
QLineEdit* make_date_entry(QWidget* parent, const char* name, const QString& label,
                           const QDate& date) {
    QLineEdit* entry =
        make_entry(parent, name, label, date.toString(QLatin1String(DATE_FORMAT)), 120);
    entry->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    return entry;
}

// Empty (no filter) or a date that exists, written YYYY-MM-DD.
bool acceptable_date(const QString& text) {
    // Both tests are needed. The shape insists on four, two and two digits, which the text
    // comparison in checked_range relies on; fromString then rejects days that do not exist, such
    // as 30 February, which has the right shape. The expression is static so that it is compiled
    // once.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return text.isEmpty() || (shape.match(text).hasMatch() &&
                              QDate::fromString(text, QLatin1String(DATE_FORMAT)).isValid());
}

}  // namespace

SalesReportDialog::SalesReportDialog(QWidget* parent, DatabaseManager& db)
    : ModalDialog(parent, "sales_report_window",
                  QStringLiteral("Reporte Consolidado de Ventas - Vista Previa"), WIDTH, HEIGHT),
      db_(db),
      icon_factory_(18, QColor(Qt::white)) {
    set_icon_factory(this, &icon_factory_);
    // Has to run before filtrar(), which reads the two entries and writes to model_ and total_,
    // all created here.
    build_ui();
    // The first list is read during construction, with the prefilled dates, so the window opens
    // with its rows already in place.
    filtrar();
}

void SalesReportDialog::build_ui() {
    // The page's white around the sheet's grey desk, as the other screens.
    Theme::set_role(this, StyleRole::page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(build_header());
    layout->addWidget(build_filter_bar());
    // The only part with stretch: the two strips above have fixed heights, and the preview takes
    // what is left.
    layout->addWidget(build_preview(), 1);
}

QWidget* SalesReportDialog::build_header() {
    auto* strip = new QFrame(this);
    strip->setObjectName("report_header");
    Theme::set_role(strip, StyleRole::primary_strip);
    strip->setFixedHeight(70);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(20, 0, 20, 0);
    row->addWidget(make_label(strip, QStringLiteral("REPORTE DE VENTAS (TAMAÑO CARTA)"),
                              StyleRole::inverse_label, 20, true));
    row->addStretch(1);
    return strip;
}

// Gives both export buttons the same size and white icon, and leaves connecting the click to the
// caller.
QPushButton* SalesReportDialog::export_button(QWidget* parent, const char* name,
                                              const QString& text, const QString& icon,
                                              StyleRole role) {
    QPushButton* button = Theme::make_button(parent, {.text = text,
                                                      .role = role,
                                                      .object_name = name,
                                                      .width = 100,
                                                      .height = 36,
                                                      .compact = true});
    button->setIcon(icon_factory_.get_icon(icon, 16, QColor(Qt::white)));
    button->setIconSize(QSize(16, 16));
    return button;
}

QWidget* SalesReportDialog::build_filter_bar() {
    auto* bar = new QFrame(this);
    bar->setObjectName("report_filters");
    Theme::set_role(bar, StyleRole::sunken);
    bar->setFixedHeight(60);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(8);

    // Both defaults come from one reading of the store's clock. On the 15th the entries open with
    // the 8th and the 15th.
    const QDate today = this->today();
    row->addWidget(make_label(bar, QStringLiteral("Desde:"), StyleRole::text_label, 12, true));
    entry_desde_ = make_date_entry(bar, "entry_desde", QStringLiteral("Desde"), today.addDays(-7));
    row->addWidget(entry_desde_);
    row->addSpacing(8);
    row->addWidget(make_label(bar, QStringLiteral("Hasta:"), StyleRole::text_label, 12, true));
    entry_hasta_ = make_date_entry(bar, "entry_hasta", QStringLiteral("Hasta"), today);
    row->addWidget(entry_hasta_);
    row->addSpacing(8);
    QPushButton* filtrar_btn = Theme::make_button(bar, {.text = QStringLiteral("Filtrar"),
                                                        .role = StyleRole::accent_button,
                                                        .object_name = "btn_filtrar",
                                                        .width = 100,
                                                        .height = 36});
    // Editing a date does not refresh the list by itself; the table and total keep the previous
    // range until this is pressed.
    connect(filtrar_btn, &QPushButton::clicked, this, &SalesReportDialog::filtrar);
    row->addWidget(filtrar_btn);
    row->addStretch(1);

    // Kept as a member, like the Excel button below, because set_exporting switches both.
    btn_pdf_ = export_button(bar, "btn_pdf", QStringLiteral("PDF"), QStringLiteral("file-text"),
                             StyleRole::pdf_button);
    connect(btn_pdf_, &QPushButton::clicked, this, &SalesReportDialog::export_pdf);
    row->addWidget(btn_pdf_);
    btn_excel_ = export_button(bar, "btn_excel", QStringLiteral("Excel"),
                               QStringLiteral("file-spreadsheet"), StyleRole::excel_button);
    connect(btn_excel_, &QPushButton::clicked, this, &SalesReportDialog::export_excel);
    row->addWidget(btn_excel_);
    return bar;
}

QWidget* SalesReportDialog::build_preview() {
    auto* desk = new NativeScrollableFrame(this, QLatin1String(Theme::PAPER_BACKDROP));
    desk->setObjectName("report_preview");
    auto* desk_layout = new QVBoxLayout(desk->inner);
    desk_layout->setContentsMargins(20, 20, 20, 20);

    auto* sheet = new QFrame(desk->inner);
    sheet->setObjectName("report_sheet");
    Theme::set_role(sheet, StyleRole::paper);
    // Fixed, so the sheet keeps its proportions when the dialog changes size; the frame around it
    // scrolls instead.
    sheet->setFixedSize(SHEET_WIDTH, SHEET_HEIGHT);
    desk_layout->addWidget(sheet, 0, Qt::AlignHCenter);

    auto* page = new QVBoxLayout(sheet);
    page->setContentsMargins(40, 40, 40, 40);
    page->setSpacing(6);
    page->addWidget(
        make_label(sheet, QStringLiteral("REPORTE DE VENTAS"), StyleRole::ink_label, 24, true), 0,
        Qt::AlignHCenter);
    page->addWidget(make_label(sheet, QStringLiteral("CONSOLIDADO GENERAL"),
                               StyleRole::secondary_label, 14, false),
                    0, Qt::AlignHCenter);
    page->addSpacing(20);

    // Owned by the dialog through its parent. It must exist before the table is made, since both
    // the table and the width callback use it.
    model_ = new SaleListModel(SaleListModel::Style::preview, this);
    table_ =
        make_compact_table(sheet, model_, "tabla_reporte", QStringLiteral("Ventas del reporte"),
                           PREVIEW_ROW_HEIGHT, [this](int c) { return model_->column_width(c); });
    // Takes the sheet's spare height, which keeps the total at the foot of the page even when
    // there are few rows.
    page->addWidget(table_, 1);

    // This text stays if the first read fails, because filtrar() then returns before setting a
    // total.
    total_ = make_label(sheet, QStringLiteral("Total USD: $0.00"), StyleRole::ink_label, 16, true,
                        "lbl_total_reporte");
    page->addWidget(total_, 0, Qt::AlignRight);
    return desk;
}

QDate SalesReportDialog::today() const {
    const std::tm now = db_.clock().local_now();
    // std::tm counts years from 1900 and months from 0, while QDate wants the calendar numbers: a
    // tm_year of 124 with a tm_mon of 0 becomes January 2024.
    return QDate(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
}

std::optional<std::pair<std::string, std::string>> SalesReportDialog::checked_range() {
    // Trimmed first, so an entry that holds only spaces counts as empty and not as a bad date.
    const QString desde = entry_desde_->text().trimmed();
    const QString hasta = entry_hasta_->text().trimmed();
    const std::pair<const char*, const QString*> fields[] = {{"Desde:", &desde},
                                                             {"Hasta:", &hasta}};
    // Stops at the first bad entry, so two wrong dates bring up one message, about "Desde:". The
    // message repeats the text as typed and offers today's date as the example.
    for (const auto& [label, text] : fields) {
        if (acceptable_date(*text)) continue;
        Dialogs::instance().warning(
            this, QStringLiteral("Atención"),
            QStringLiteral("La fecha \"%1\" de \"%2\" no es una fecha válida.\n"
                           "Escríbala como YYYY-MM-DD, por ejemplo %3, o deje el campo vacío "
                           "para ver todas las ventas.")
                .arg(*text, QLatin1String(label), today().toString(QLatin1String(DATE_FORMAT))));
        return std::nullopt;
    }
    // Text order is date order in this form.
    if (!desde.isEmpty() && !hasta.isEmpty() && desde > hasta) {
        Dialogs::instance().warning(
            this, QStringLiteral("Atención"),
            QStringLiteral("La fecha \"Desde:\" (%1) es posterior a \"Hasta:\" (%2).")
                .arg(desde, hasta));
        return std::nullopt;
    }
    // A blank entry travels on as an empty string. Equal dates pass the check above, so a range of
    // a single day is valid.
    return std::pair{desde.toStdString(), hasta.toStdString()};
}

// An empty list is a normal answer here, distinct from no value, which stands for a refused range
// or a failed query. The query runs in the calling thread, so the window waits for it.
std::optional<std::vector<SaleSummary>> SalesReportDialog::read_sales() {
    const auto range = checked_range();
    if (!range) return std::nullopt;
    try {
        return read_sale_summaries(db_, range->first, range->second);
    } catch (const std::exception& e) {
        Dialogs::instance().error(
            this, QStringLiteral("Error"),
            QStringLiteral("No se pudieron leer las ventas: %1").arg(qs(e.what())));
        return std::nullopt;
    }
}

void SalesReportDialog::filtrar() {
    // A range that could not be read leaves the last list in place.
    const auto ventas = read_sales();
    // Only a missing answer stops here; a range without sales goes on and clears the table.
    if (!ventas) return;
    model_->set_rows(*ventas);
    // Summed from the rows the model now holds, so the total always belongs to the list just set.
    total_->setText(QStringLiteral("Total USD: $") +
                    qs(running_totals(model_->rows()).usd.to_string()));
}

std::optional<std::vector<SaleSummary>> SalesReportDialog::sales_to_export() {
    auto ventas = read_sales();
    // The optional is tested before its contents: after a failure there is no list to ask, and a
    // message has already been shown.
    if (ventas && ventas->empty()) {
        Dialogs::instance().warning(this, QStringLiteral("Sin Datos"),
                                    QStringLiteral("No hay datos para exportar"));
        return std::nullopt;
    }
    return ventas;
}

// Switches both buttons together, so a PDF and a spreadsheet cannot be started side by side from
// here. Filtering stays possible meanwhile, because an export works on its own list and not on the
// model's rows.
void SalesReportDialog::set_exporting(bool exporting) {
    btn_pdf_->setEnabled(!exporting);
    btn_excel_->setEnabled(!exporting);
}

void SalesReportDialog::export_pdf() {
    // The report states the range as asked, open ends filled by its sales.
    const auto range = checked_range();
    if (!range) return;
    // Checks the entries a second time on the way to the sales. A bad range has already returned
    // above, so its warning is not shown twice.
    auto ventas = sales_to_export();
    if (!ventas) return;
    // Comes after the checks, so a refused export leaves the buttons enabled. From here on, only
    // the callback given to the writer turns them back on.
    set_exporting(true);
    write_sales_report(this, db_, std::move(*ventas), ReportPeriod{range->first, range->second},
                       [this] { set_exporting(false); });
}

void SalesReportDialog::export_excel() {
    // The spreadsheet writer takes no period, so the range check inside this call is enough and
    // export_pdf's separate one is not needed.
    auto ventas = sales_to_export();
    if (!ventas) return;
    set_exporting(true);
    // The list is moved into the writer, so `ventas` must not be used after this call.
    write_sales_spreadsheet(this, std::move(*ventas), [this] { set_exporting(false); });
}

}  // namespace pos
