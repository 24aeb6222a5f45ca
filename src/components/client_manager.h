#pragma once

#include <functional>
#include <memory>

#include <QStringList>
#include <QWidget>

namespace pos {

class DatabaseManager;

// The one widget through which clients are listed, searched, created,
// edited, deleted ("management") and picked ("select").
//
// Object names: "entry_buscar_cliente", "btn_nuevo_cliente", "btn_eliminar"
// (management only), "tabla_clientes", "btn_confirmar" (select only).
class ClientManager final : public QWidget {
    Q_OBJECT
  public:
    enum class Mode { management, select };
    using SelectionCallback = std::function<void(const QStringList& row)>;

    ClientManager(QWidget* parent, DatabaseManager& db, Mode mode,
                  SelectionCallback on_select = {});
    ~ClientManager() override;

    void refresh_clients();
    void _confirm_selection();
    void _delete_client();
    // Shows the client form (modal, not blocking) and returns it; nothing
    // for an edit without a selected row.
    QWidget* _open_client_form(bool edit);

    Mode mode() const { return mode_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    Mode mode_;
};

}  // namespace pos
