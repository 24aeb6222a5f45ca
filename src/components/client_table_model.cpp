/*
 * Describes the columns of the client list and turns a client row into the texts shown in them.
 * One table of headings, widths and alignments serves the base model, the static lookups and the
 * width fitting, while the rows themselves are kept by the base class.
 */
#include "components/client_table_model.h"

#include <array>

#include "core/base/constants.h"
#include "ui/screen_kit.h"

namespace pos {
namespace {

// The order must match the Column enum, because its values index this array and select the cases
// in text().
const std::array<TableColumn, ClientTableModel::COLUMN_COUNT> COLUMNS = {{
    {"ID", 50, Qt::AlignCenter},
    {"Nombre del Cliente", 200, Qt::AlignLeft | Qt::AlignVCenter},
    {"Documento", 110, Qt::AlignLeft | Qt::AlignVCenter},
    {"Teléfono", 110, Qt::AlignLeft | Qt::AlignVCenter},
    {"Límite", 100, Qt::AlignRight | Qt::AlignVCenter},
    {"Saldo", 100, Qt::AlignRight | Qt::AlignVCenter},
    {"Estado", 90, Qt::AlignCenter},
}};

}  // namespace

ClientTableModel::ClientTableModel(QObject* parent) : RowTableModel(COLUMNS, parent) {}

QString ClientTableModel::column_title(int column) {
    return ColumnTableModel::column_title(COLUMNS, column);
}

int ClientTableModel::column_width(int column) {
    return ColumnTableModel::column_width(COLUMNS, column);
}

std::vector<int> ClientTableModel::fitted_widths(int available) {
    std::vector<int> widths;
    int base = 0;
    for (const TableColumn& c : COLUMNS) {
        widths.push_back(c.width);
        base += c.width;
    }
    const int extra = available - base;
    // A list narrower than the 760 pixels of the plain widths keeps them unchanged.
    if (extra <= 0) return widths;
    // Each column takes its share of the room gained so far, so the widths
    // add up to `available` exactly.
    int given = 0, so_far = 0;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        so_far += COLUMNS[c].width;
        // With 860 pixels available, extra is 100. The first column gets 100 * 50 / 760 = 6, and
        // the second 100 * 250 / 760 = 32 less the 6 given, so 26. At the last column so_far
        // equals base, and the remainder lost to rounding is handed out. The long long keeps the
        // product from overflowing an int.
        const int share = static_cast<int>(static_cast<long long>(extra) * so_far / base) - given;
        widths[c] += share;
        given += share;
    }
    return widths;
}

QString ClientTableModel::text(const ClientRow& row, int column) const {
    switch (column) {
        case ID:
            return QString::number(row.cliente_id);
        case NOMBRE:
            return qs(row.cliente_nombre);
        case DOCUMENTO:
            return qs(row.cliente_numero_documento);
        case TELEFONO:
            return qs(row.cliente_telefono);
        case LIMITE:
            return qs(format_currency(row.cliente_limite_credito));
        case SALDO:
            return qs(format_currency(row.saldo));
        case ESTADO:
            return qs(row.cliente_estado);
        default:
            return QString();
    }
}

}  // namespace pos
