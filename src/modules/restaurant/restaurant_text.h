#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/base/money.h"
#include "core/db/db_value.h"
#include "core/records/restaurant_rows.h"
#include "ui/theme.h"

namespace pos {

class DatabaseManager;

// Texts and looks the restaurant's floor, boards and windows share.
namespace restaurant {

// The tab titles, in their order; the refresh tells the shown tab by them.
inline const QString TAB_MESAS = QStringLiteral("Vista de Mesas");
inline const QString TAB_COCINA = QStringLiteral("Cocina (Pedidos en curso)");
inline const QString TAB_ENTREGAS = QStringLiteral("Entregas (Listos)");
inline const QString TAB_GESTION = QStringLiteral("Gestión de Mesas");

// How the floor shows a table state.
struct MesaLook {
    QString legend;  // empty for a word the legend does not list
    StyleRole badge;
    QString button;
    StyleRole button_role;
};
MesaLook mesa_look(const std::string& estado);

// A quantity as a line shows it: "2", "0.75".
QString cantidad_text(Quantity cantidad);
// "$" directly followed by two decimals, no thousands separator: "$19.00".
QString dollars(Money amount);
// "{quantity}x {name}".
QString line_text(const OrdenDetalleRow& line);
// The state word in capitals, underscores as blanks: "EN PREPARACION".
QString estado_text(const std::string& estado);
// "Espera: 12 min", "Espera: 1 h 05 min".
QString espera_text(std::int64_t minutos);

Money order_total(const std::vector<OrdenDetalleRow>& lines);
// The lines as the document writer takes them (id, name, quantity, price,
// unit); quantities without trailing zeros.
std::vector<Row> document_rows(const std::vector<OrdenDetalleRow>& lines);
// The lines as the store takes them back.
std::vector<RowRecord> store_lines(const std::vector<OrdenDetalleRow>& lines);

// "Mesa {number}" from a fresh table list, "Mesa {id}" when the table is
// not found (or the list cannot be read).
QString mesa_label(DatabaseManager& db, std::int64_t mesa_id);

}  // namespace restaurant
}  // namespace pos
