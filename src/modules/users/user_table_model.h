#pragma once

#include <vector>

#include "components/column_table_model.h"
#include "core/records/user_rows.h"

namespace pos {

// The user list as the users screen shows it: the rows of get_users in the
// order returned, their six values unchanged, every column centred.
class UserTableModel final : public RowTableModel<UserRow> {
    Q_OBJECT
  public:
    enum Column { ID, USUARIO, NOMBRE, APELLIDO, EMAIL, ROL, COLUMN_COUNT };

    explicit UserTableModel(QObject* parent = nullptr);

  private:
    QString text(const UserRow& row, int column) const override;
};

}  // namespace pos
