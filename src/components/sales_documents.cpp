/*
 * Joins sales with their payment lines and starts the jobs that write them out as a PDF or a
 * spreadsheet. Both writers pass a launcher to write_document, which calls it once and brings the
 * outcome back to the GUI thread as a dialog. A job that cannot start and a job that fails while
 * writing end in the same report function.
 */
#include "components/sales_documents.h"

#include <exception>
#include <memory>
#include <unordered_map>
#include <utility>

#include <QPointer>
#include <QWidget>

#include "core/database_manager.h"
#include "platform/gui_post.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"

namespace pos {
namespace {

const QString REPORT_FAILURE = QStringLiteral("No se pudo generar el reporte: ");

}  // namespace

std::vector<SaleSummary> read_sale_summaries(DatabaseManager& db,
                                             const std::optional<std::string>& desde,
                                             const std::optional<std::string>& hasta) {
    std::vector<SaleSummary> ventas = sale_summaries(db.get_sales(desde, hasta));
    std::unordered_map<std::string, std::size_t> by_code;
    // Maps each code to its position, so the payments are joined in one pass instead of a search
    // per line. The vector must not grow or be reordered until the join ends, or the positions
    // would point at other sales.
    for (std::size_t i = 0; i < ventas.size(); ++i) by_code.emplace(ventas[i].venta_codigo, i);
    // A sale rung after the list was read has no row to go to.
    for (auto& [codigo, line] : db.get_sales_payments(desde, hasta))
        if (const auto it = by_code.find(codigo); it != by_code.end())
            ventas[it->second].tender.lines.push_back(std::move(line));
    return ventas;
}

void write_document(QWidget* owner, const DocumentLaunch& launch, const QString& success_text,
                    const QString& failure_prefix, std::function<void()> finished) {
    // Made and used on the GUI thread only; the writer's thread just passes
    // the shared pointer on.
    using Report = std::function<void(bool ok, const QString& text)>;
    auto report = std::make_shared<Report>(
        [guard = QPointer<QWidget>(owner), success_text, finished](bool ok, const QString& text) {
            // A window closed meanwhile hears nothing, also while its deletion
            // is still pending (the writer may have finished before the close).
            if (!guard || !guard->window()->isVisible()) return;
            if (ok)
                Dialogs::instance().info(guard, QStringLiteral("Éxito"), success_text.arg(text));
            else
                Dialogs::instance().error(guard, QStringLiteral("Error"), text);
            if (finished) finished();
        });
    try {
        // The catch below sees only what launch throws before it returns. A failure after that
        // arrives as a result with ok false, whose message is shown without failure_prefix.
        launch([report](const PrintResult& result) {
            // Written: the file's path; failed: the writer's line.
            post_to_gui(
                [report, ok = result.ok, text = result.ok ? result.path.string() : result.message] {
                    (*report)(ok, qs(text));
                });
        });
    } catch (const std::exception& e) {
        (*report)(false, failure_prefix + qs(e.what()));
    }
}

void write_sales_report(QWidget* owner, DatabaseManager& db, std::vector<SaleSummary> ventas,
                        ReportPeriod periodo, std::function<void()> finished) {
    RowRecord config;
    try {
        // Read before the launch, so a failing store ends here with its own dialog and no job is
        // started.
        config = db.get_config();
    } catch (const std::exception& e) {
        Dialogs::instance().error(owner, QStringLiteral("Error"), REPORT_FAILURE + qs(e.what()));
        if (finished) finished();
        return;
    }
    // The launcher captures by reference and moves the rows, config and period out. That holds
    // only because write_document calls it once, before returning; a stored or repeated launch
    // would find dead or emptied variables.
    write_document(
        owner,
        [&](PrintCallback done) {
            return PrintService::generate_sales_report(std::move(ventas), std::move(config),
                                                       std::move(done), std::move(periodo));
        },
        QStringLiteral("Reporte PDF generado en %1"), REPORT_FAILURE, std::move(finished));
}

void write_sales_spreadsheet(QWidget* owner, std::vector<SaleSummary> ventas,
                             std::function<void()> finished) {
    // As in the PDF report, the rows are moved out of this frame during the call, so the launcher
    // must not outlive it.
    write_document(
        owner,
        [&](PrintCallback done) {
            return PrintService::export_sales_to_excel(std::move(ventas), std::move(done));
        },
        QStringLiteral("Reporte Excel generado en %1"), REPORT_FAILURE, std::move(finished));
}

}  // namespace pos
