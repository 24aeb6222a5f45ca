#pragma once

#include <optional>
#include <vector>

#include <QWidget>

#include "core/records/restaurant_rows.h"
#include "ui/icon_renderer.h"

class QPushButton;
class QTableView;

namespace pos {

class DatabaseManager;
class MesaTableModel;
class TableDialog;

// "Gestión de Mesas": the tables in a list (several rows selectable), the
// table window to add or edit one (double click), and the deletion of the
// selected rows. A table stored emits saved(), tables deleted deleted(): the
// module then loads the tables again, which refills this list.
//
// Object names: "vista_gestion", "lbl_titulo_gestion",
// "btn_eliminar_seleccionados", "btn_agregar_mesa", "tabla_mesas".
class TableSetupView final : public QWidget {
    Q_OBJECT
  public:
    TableSetupView(QWidget* parent, DatabaseManager& db);

    void show_tables(std::vector<MesaRow> mesas);
    // The table window, opened (modal, not blocking); empty for a new table.
    TableDialog* open_table_window(std::optional<MesaRow> editing = std::nullopt);
    void eliminar_seleccionados();

    MesaTableModel* model() const { return model_; }
    QTableView* table() const { return table_; }

  signals:
    void saved();
    void deleted();

  private:
    QWidget* build_header();
    std::vector<MesaRow> selected() const;
    void update_delete_button();

    DatabaseManager& db_;
    IconRenderer icon_factory_;
    MesaTableModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QPushButton* btn_eliminar_ = nullptr;
};

}  // namespace pos
