#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "core/repositories/user_repository.h"

namespace pos {

// The user list as the users screen shows it: the rows of get_users in the
// order returned, their six values unchanged, every column centred.
class UserTableModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { ID, USUARIO, NOMBRE, APELLIDO, EMAIL, ROL, COLUMN_COUNT };

    explicit UserTableModel(QObject* parent = nullptr);

    void set_rows(std::vector<UserRow> rows);
    const std::vector<UserRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    static QString text(const UserRow& row, int column);

    std::vector<UserRow> rows_;
};

}  // namespace pos
