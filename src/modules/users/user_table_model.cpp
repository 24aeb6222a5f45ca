/*
 * Supplies the text of each cell in the user list, turning a UserRow and a column number into a
 * string for the base model to show.
 */
#include "modules/users/user_table_model.h"

#include <array>

#include "ui/screen_kit.h"

namespace pos {
namespace {

// Must follow the order of the Column enum, which text() switches on: entry 5, "Rol", heads the
// column filled by case ROL.
const std::array<TableColumn, UserTableModel::COLUMN_COUNT> COLUMNS = {{
    {"ID", 0, Qt::AlignCenter},
    {"Usuario", 0, Qt::AlignCenter},
    {"Nombre", 0, Qt::AlignCenter},
    {"Apellido", 0, Qt::AlignCenter},
    {"Email", 0, Qt::AlignCenter},
    {"Rol", 0, Qt::AlignCenter},
}};

}  // namespace

UserTableModel::UserTableModel(QObject* parent) : RowTableModel(COLUMNS, parent) {}

QString UserTableModel::text(const UserRow& row, int column) const {
    switch (column) {
        case ID:
            return QString::number(row.usuario_id);
        case USUARIO:
            return qs(row.usuario_usuario);
        case NOMBRE:
            return qs(row.usuario_nombre);
        case APELLIDO:
            return qs(row.usuario_apellido);
        case EMAIL:
            return qs(row.usuario_email);
        case ROL:
            return qs(row.rol_nombre);
        default:
            return QString();
    }
}

}  // namespace pos
