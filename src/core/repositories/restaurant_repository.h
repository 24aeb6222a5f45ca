#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/money.h"
#include "core/base/result.h"
#include "core/db/db_value.h"
#include "core/records/restaurant_rows.h"
#include "core/repositories/base_repository.h"

namespace pos {

// One line of an order as it is written, already read from what was typed.
struct OrdenLinea {
    std::int64_t producto_id = 0;
    Quantity cantidad;
    Money precio;
};

// Dining tables, their orders and the order lines.
class RestaurantRepository final : public BaseRepository {
  public:
    using BaseRepository::BaseRepository;

    // Every state word an order can hold, in its usual order.
    static const std::vector<std::string>& estados_orden();

    std::vector<MesaRow> get_mesas(const std::string& search = "");
    // Number and location are required; a number another table already has
    // is refused.
    Result add_mesa(const std::string& numero, const std::string& ubicacion,
                    const std::optional<std::string>& reserva_nombre = std::nullopt);
    Result update_mesa(std::int64_t mesa_id, const std::string& numero,
                       const std::string& ubicacion, const std::string& estado,
                       const std::optional<std::string>& reserva_nombre = std::nullopt);
    // The table together with all its orders and their lines; refused while
    // the table has an unpaid order (another till may be serving it).
    Result delete_mesa(std::int64_t mesa_id);
    // Leaves the table "disponible"; refused while it has an unpaid order.
    Result liberar_mesa(std::int64_t mesa_id);
    // Sets the reservation name, or clears it when given nothing.
    Result update_mesa_reserva(std::int64_t mesa_id,
                               const std::optional<std::string>& reserva_nombre);

    // All columns of the table's order that is not "pagada", or nothing.
    std::optional<RowRecord> get_mesa_orden_activa(std::int64_t mesa_id);
    // Opens an order and marks the table "ocupada", both or neither. Refused
    // when the table already has an unpaid order: two tills opening one
    // table at once get one order between them.
    CrearOrdenResult crear_orden_mesa(std::int64_t mesa_id, std::int64_t usuario_id,
                                      std::int64_t cliente_id = 1);
    // Replaces all lines of the order as a whole. Each line needs `id`,
    // `cantidad` (above 0) and `precio` (not negative), numbers or typed
    // text; other keys are ignored. A paid order is final.
    Result save_orden_detalle(std::int64_t orden_id, const std::vector<RowRecord>& items);
    std::vector<OrdenDetalleRow> get_orden_detalle(std::int64_t orden_id);
    // The lines of several orders in one read (a board's cards), by order id;
    // an order without lines has no entry.
    std::unordered_map<std::int64_t, std::vector<OrdenDetalleRow>> get_detalles_ordenes(
        const std::vector<std::int64_t>& orden_ids);
    // Board records, oldest order first, each also with `espera_minutos`
    // (minutes since it was opened, by the server's clock); empty on any
    // failure.
    std::vector<RowRecord> get_ordenes_por_estado(const std::vector<std::string>& estados);
    // Kitchen and delivery steps; a paid order is final. With `desde` the
    // state changes only from that state: a board card acts on what it
    // showed, and an order another till moved on meanwhile is refused.
    Result actualizar_estado_orden(std::int64_t orden_id, const std::string& estado,
                                   const std::optional<std::string>& desde = std::nullopt);

    // The writes alone, on a transaction the caller holds and commits (the
    // demo shop fills every table in one).
    static std::int64_t insert_mesa(MySQLConnection& conn, const std::string& numero,
                                    const std::string& ubicacion,
                                    const std::optional<std::string>& reserva_nombre);
    static void update_mesa_row(MySQLConnection& conn, std::int64_t mesa_id,
                                const std::string& numero, const std::string& ubicacion,
                                const std::string& estado,
                                const std::optional<std::string>& reserva_nombre);
    // The new order's id; nothing when the table does not exist.
    static std::optional<std::int64_t> insert_orden(MySQLConnection& conn, std::int64_t mesa_id,
                                                    std::int64_t usuario_id,
                                                    std::int64_t cliente_id);
    static Result replace_orden_lines(MySQLConnection& conn, std::int64_t orden_id,
                                      const std::vector<OrdenLinea>& lines);
};

}  // namespace pos
