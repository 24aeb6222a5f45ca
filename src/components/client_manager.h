#pragma once

#include <optional>

#include <QStringList>
#include <QWidget>

#include "ui/icon_renderer.h"

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pos {

class ClientFormDialog;
class ClientTableModel;
class DatabaseManager;

// The one widget through which clients are listed, searched, created,
// edited, deleted ("management") and picked ("select": a confirmed row is
// announced by chosen()).
//
// Object names: "entry_buscar_cliente", "btn_nuevo_cliente", "btn_eliminar"
// (management only), "tabla_clientes", "btn_confirmar" (select only). The
// client form (ClientFormDialog) names its controls "entry_nombre",
// "combo_tipo_documento", "entry_documento", "entry_telefono",
// "entry_limite", "combo_estado" and "btn_guardar".
class ClientManager final : public QWidget {
    Q_OBJECT
  public:
    enum class Mode { management, select };

    ClientManager(QWidget* parent, DatabaseManager& db, Mode mode);
    ~ClientManager() override;

    void refresh_clients();
    void _confirm_selection();
    void _delete_client();
    // Shows the client form (modal, not blocking) and returns it; nothing
    // for an edit without a selected row.
    ClientFormDialog* _open_client_form(bool edit);

    Mode mode() const { return mode_; }

  signals:
    // The confirmed client's seven shown values: id, name, document,
    // telephone, limit, balance, state.
    void chosen(const QStringList& row);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build_ui();
    // The selected row of the list, if any.
    std::optional<int> selected_row() const;
    // The same, after showing the "Atención" box with `warning` when none is.
    std::optional<int> selected_row_or_warn(const QString& warning);
    void fit_columns();
    void on_double_click();
    // Keys the list and its search share: Down enters the list, Return on a
    // row picks it, typing goes back to the search (a scan is never lost).
    bool search_key(const QKeyEvent& key);
    bool list_key(const QKeyEvent& key);

    DatabaseManager& db_;
    Mode mode_;
    IconRenderer icon_factory_;
    ClientTableModel* model_ = nullptr;
    QLineEdit* entry_buscar_ = nullptr;
    QTableView* table_ = nullptr;
    QString listed_search_;  // the search the list shows: keys that leave it alone keep the list
};

}  // namespace pos
