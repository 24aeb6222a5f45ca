#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/documents/sale_summary.h"
#include "ui/icon_renderer.h"
#include "ui/modal_dialog.h"

class QDate;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pos {

class DatabaseManager;
class SaleListModel;
enum class StyleRole;

// "Reporte Consolidado de Ventas - Vista Previa": the sales of a date range
// on a letter-size sheet, and the same sales as a PDF report or a
// spreadsheet.
//
// Object names: "entry_desde", "entry_hasta", "btn_filtrar", "btn_pdf",
// "btn_excel", "tabla_reporte", "lbl_total_reporte".
class SalesReportDialog final : public ModalDialog {
    Q_OBJECT
  public:
    SalesReportDialog(QWidget* parent, DatabaseManager& db);

    // Lists the sales of the two entries' range (all sales when either is
    // empty) and their dollar sum.
    void filtrar();
    // Both read the range at the moment of the click and write off the GUI
    // thread; each says so once the file is written.
    void export_pdf();
    void export_excel();

    SaleListModel* model() const { return model_; }

    static constexpr int WIDTH = 900;
    static constexpr int HEIGHT = 800;

  private:
    void build_ui();
    QWidget* build_header();
    QWidget* build_filter_bar();
    QWidget* build_preview();
    QPushButton* export_button(QWidget* parent, const char* name, const QString& text,
                               const QString& icon, StyleRole role);
    // The range typed, when each entry is empty or a real date and they are
    // in order; nothing after telling the person what is wrong.
    std::optional<std::pair<std::string, std::string>> checked_range();
    // The sales of the checked range; nothing after a message.
    std::optional<std::vector<SaleSummary>> read_sales();
    // The same, with the warning for an export of nothing.
    std::optional<std::vector<SaleSummary>> sales_to_export();
    void set_exporting(bool exporting);
    QDate today() const;

    DatabaseManager& db_;
    IconRenderer icon_factory_;
    QLineEdit* entry_desde_ = nullptr;
    QLineEdit* entry_hasta_ = nullptr;
    QPushButton* btn_pdf_ = nullptr;
    QPushButton* btn_excel_ = nullptr;
    SaleListModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* total_ = nullptr;
};

}  // namespace pos
