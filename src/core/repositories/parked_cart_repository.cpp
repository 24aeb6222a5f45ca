/*
 * Keeps a user's open sales as text in carrito_temporal, keyed by user and tab. Writes run a
 * single statement each through write(), with a message for the error case, while the read goes
 * through result_or_failure so that the rows travel with a Result. The cart text is stored and
 * handed back unparsed.
 */
#include "core/repositories/parked_cart_repository.h"

namespace pos {

Result ParkedCartRepository::save_temp_cart(std::int64_t usuario_id, std::int64_t tab_id,
                                            const std::string& data) {
    return write("Error guardando venta en espera", [&](MySQLConnection& conn) -> Result {
        // One statement serves both the first save and later ones. It relies on a unique key over
        // user and tab; without it each save would add another row.
        conn.execute(
            "INSERT INTO carrito_temporal (usuario_id, tab_id, carrito_data, fecha_actualizacion) "
            "VALUES (?, ?, ?, NOW()) "
            "ON DUPLICATE KEY UPDATE carrito_data = VALUES(carrito_data), "
            "fecha_actualizacion = NOW()",
            {usuario_id, tab_id, data});
        return {true, "Venta en espera guardada"};
    });
}

ParkedCarts ParkedCartRepository::get_temp_carts(std::int64_t usuario_id) {
    ParkedCarts out;
    out.result = result_or_failure(logger_.get(), "Error leyendo ventas en espera", [&] {
        auto conn = get_connection();
        const auto rows = conn.execute(
                                  "SELECT tab_id, carrito_data FROM carrito_temporal "
                                  "WHERE usuario_id = ? ORDER BY tab_id",
                                  {usuario_id})
                              .fetchall();
        for (const Row& row : rows)
            out.carts.push_back(TempCartRow{row.at(0).to_int(), row.at(1).to_string()});
        return Result{true, ""};
    });
    // A failure while converting a row leaves the earlier ones in the list; dropping them keeps a
    // failed result from carrying part of the tabs.
    if (!out.result.ok) out.carts.clear();
    return out;
}

Result ParkedCartRepository::delete_temp_cart(std::int64_t usuario_id, std::int64_t tab_id) {
    return write("Error borrando venta en espera", [&](MySQLConnection& conn) -> Result {
        conn.execute("DELETE FROM carrito_temporal WHERE usuario_id = ? AND tab_id = ?",
                     {usuario_id, tab_id});
        // A tab that was not parked gets the same answer, as the number of deleted rows is not
        // looked at.
        return {true, "Venta en espera borrada"};
    });
}

Result ParkedCartRepository::clear_temp_carts(std::int64_t usuario_id) {
    return write("Error borrando ventas en espera", [&](MySQLConnection& conn) -> Result {
        conn.execute("DELETE FROM carrito_temporal WHERE usuario_id = ?", {usuario_id});
        return {true, "Ventas en espera borradas"};
    });
}

}  // namespace pos
