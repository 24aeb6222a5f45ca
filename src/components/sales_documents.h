#pragma once

#include <functional>
#include <future>
#include <vector>

#include <QString>

#include "core/db/db_value.h"
#include "core/documents/printer.h"

class QWidget;

namespace pos {

class DatabaseManager;

// The consolidated report's rows of sale list records (get_sales): code,
// date and time, cashier, total USD, total Bs, sale type.
std::vector<Row> sales_report_rows(const std::vector<RowRecord>& ventas);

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

// The consolidated sales report PDF of `ventas` (sale list records) for
// `periodo`, with the company name of the configuration, through
// write_document.
void write_sales_report(QWidget* owner, DatabaseManager& db, const std::vector<RowRecord>& ventas,
                        ReportPeriod periodo, std::function<void()> finished = {});
// The sales spreadsheet of `ventas`, the records as they are.
void write_sales_spreadsheet(QWidget* owner, std::vector<RowRecord> ventas,
                             std::function<void()> finished = {});

}  // namespace pos
