/*
 * Turns table states, quantities, amounts and order lines into the texts, badges and value rows
 * used by the restaurant's screens, the document writer and the store. The conversions keep no
 * state between calls, and mesa_label alone reads the database. Quantities become text through
 * card_stock_text, so a line on screen and the same line in a document show the same figure.
 */
#include "modules/restaurant/restaurant_text.h"

#include <exception>

#include <spdlog/logger.h>

#include "components/product_catalogue.h"
#include "core/database_manager.h"

namespace pos::restaurant {

// The state is matched exactly, capitals included. Another word falls through to the last return,
// which combines the badge of a free table with the button of an occupied one.
MesaLook mesa_look(const std::string& estado) {
    if (estado == "disponible") {
        return {QStringLiteral("Disponible"), StyleRole::success_badge,
                QStringLiteral("TOMAR PEDIDO"), StyleRole::primary_button};
    }
    if (estado == "ocupada") {
        return {QStringLiteral("Ocupada"), StyleRole::warning_badge, QStringLiteral("VER PEDIDO"),
                StyleRole::warning_button};
    }
    if (estado == "reservada") {
        return {QStringLiteral("Reservada"), StyleRole::danger_badge,
                QStringLiteral("INICIAR SERVICIO"), StyleRole::accent_button};
    }
    return {QString(), StyleRole::success_badge, QStringLiteral("VER PEDIDO"),
            StyleRole::warning_button};
}

QString cantidad_text(Quantity cantidad) {
    return QString::fromStdString(card_stock_text(cantidad));
}

QString dollars(Money amount) {
    return QLatin1Char('$') + QString::fromStdString(amount.to_string());
}

QString line_text(const OrdenDetalleRow& line) {
    return cantidad_text(line.cantidad) + QStringLiteral("x ") +
           QString::fromStdString(line.nombre);
}

QString estado_text(const std::string& estado) {
    return QString::fromStdString(estado).toUpper().replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Negative waits count as 0. From 60 minutes on, the remainder is padded to two digits: 125 gives
// 125 / 60 = 2 and 125 % 60 = 5, so "Espera: 2 h 05 min".
QString espera_text(std::int64_t minutos) {
    if (minutos < 0) minutos = 0;
    if (minutos < 60) return QStringLiteral("Espera: %1 min").arg(minutos);
    return QStringLiteral("Espera: %1 h %2 min")
        .arg(minutos / 60)
        .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

Money order_total(const std::vector<OrdenDetalleRow>& lines) {
    Money total;
    for (const auto& l : lines) total += l.cantidad * l.precio;
    return total;
}

// These cells carry no names, so their order must stay as the reader expects it. store_lines names
// its values instead and passes the quantity itself, not its text.
std::vector<Row> document_rows(const std::vector<OrdenDetalleRow>& lines) {
    std::vector<Row> rows;
    rows.reserve(lines.size());
    for (const auto& l : lines) {
        rows.push_back({Value(static_cast<long long>(l.id)), Value(l.nombre),
                        Value::decimal(card_stock_text(l.cantidad)), Value(l.precio),
                        Value(l.unidad)});
    }
    return rows;
}

std::vector<RowRecord> store_lines(const std::vector<OrdenDetalleRow>& lines) {
    std::vector<RowRecord> items;
    items.reserve(lines.size());
    for (const auto& l : lines) {
        items.emplace_back(
            std::vector<std::pair<std::string, Value>>{{"id", Value(static_cast<long long>(l.id))},
                                                       {"nombre", Value(l.nombre)},
                                                       {"cantidad", Value(l.cantidad)},
                                                       {"precio", Value(l.precio)},
                                                       {"unidad", Value(l.unidad)}});
    }
    return items;
}

// Reads the whole table list on each call. A std::exception from that read is logged and goes no
// further, so the caller still gets a label built from the id.
QString mesa_label(DatabaseManager& db, std::int64_t mesa_id) {
    try {
        for (const auto& m : db.get_mesas()) {
            if (m.mesa_id == mesa_id)
                return QStringLiteral("Mesa ") + QString::fromStdString(m.mesa_numero);
        }
    } catch (const std::exception& e) {
        db.logger()->error("Error cargando mesas: {}", e.what());
    }
    return QStringLiteral("Mesa %1").arg(mesa_id);
}

}  // namespace pos::restaurant
