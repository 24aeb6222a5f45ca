#include "modules/users/user_table_model.h"

#include <array>

namespace pos {
namespace {

constexpr std::array<const char*, UserTableModel::COLUMN_COUNT> kTitles = {
    "ID", "Usuario", "Nombre", "Apellido", "Email", "Rol"};

bool valid_column(int column) { return column >= 0 && column < UserTableModel::COLUMN_COUNT; }

}  // namespace

UserTableModel::UserTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void UserTableModel::set_rows(std::vector<UserRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

QString UserTableModel::text(const UserRow& row, int column) {
    switch (column) {
        case ID:
            return QString::number(row.usuario_id);
        case USUARIO:
            return QString::fromStdString(row.usuario_usuario);
        case NOMBRE:
            return QString::fromStdString(row.usuario_nombre);
        case APELLIDO:
            return QString::fromStdString(row.usuario_apellido);
        case EMAIL:
            return QString::fromStdString(row.usuario_email);
        case ROL:
            return QString::fromStdString(row.rol_nombre);
        default:
            return QString();
    }
}

int UserTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int UserTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant UserTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || !valid_column(index.column())) return {};
    if (role == Qt::DisplayRole)
        return text(rows_[static_cast<std::size_t>(index.row())], index.column());
    if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
    return {};
}

QVariant UserTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || !valid_column(section)) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(kTitles[section]);
    if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
    return {};
}

}  // namespace pos
