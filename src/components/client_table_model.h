#pragma once

#include <vector>

#include "components/column_table_model.h"
#include "core/records/client_rows.h"

namespace pos {

// The client list as the manager shows it: the rows of get_clients in the
// order returned, seven columns (the credit days are not shown).
class ClientTableModel final : public RowTableModel<ClientRow> {
    Q_OBJECT
  public:
    enum Column { ID, NOMBRE, DOCUMENTO, TELEFONO, LIMITE, SALDO, ESTADO, COLUMN_COUNT };

    explicit ClientTableModel(QObject* parent = nullptr);

    // Heading text and width in pixels of a column.
    static QString column_title(int column);
    static int column_width(int column);
    // The widths for a list `available` pixels wide: the heading widths
    // above, and any room beyond their sum shared in proportion to them so
    // the columns fill the list (texts the plain widths clip then fit).
    static std::vector<int> fitted_widths(int available);

  private:
    QString text(const ClientRow& row, int column) const override;
};

}  // namespace pos
