#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/db/db_value.h"
#include "core/documents/printer.h"
#include "core/documents/sale_summary.h"

class QWidget;

namespace pos {

class DatabaseManager;

// The sales between two dates (both given, else all), newest first, each
// with how it was paid. Throws what the store throws.
std::vector<SaleSummary> read_sale_summaries(DatabaseManager& db,
                                             const std::optional<std::string>& desde = {},
                                             const std::optional<std::string>& hasta = {});

// Starts a PrintService job with `launch` (which hands the callback to the
// service) and tells the person only what the writer confirmed: once the
// file is written, "Éxito" / `success_text` with its "%1" the file's full
// path; when it failed, "Error" and the writer's own line. The answer comes back on the GUI thread
// and, while `owner` still exists, is shown over it and followed by `finished` (also when the job
// could not be started: `failure_prefix` and the error). A closed owner hears nothing; the writer
// has logged the outcome.
using DocumentLaunch = std::function<std::future<PrintResult>(PrintCallback)>;
void write_document(QWidget* owner, const DocumentLaunch& launch, const QString& success_text,
                    const QString& failure_prefix, std::function<void()> finished = {});

// The consolidated sales report PDF of `ventas` for `periodo`, with the
// company name of the configuration, through write_document.
void write_sales_report(QWidget* owner, DatabaseManager& db, std::vector<SaleSummary> ventas,
                        ReportPeriod periodo, std::function<void()> finished = {});
// The sales spreadsheet of `ventas`.
void write_sales_spreadsheet(QWidget* owner, std::vector<SaleSummary> ventas,
                             std::function<void()> finished = {});

}  // namespace pos
