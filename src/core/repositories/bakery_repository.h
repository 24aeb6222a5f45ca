#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/base/result.h"
#include "core/db/db_value.h"
#include "core/records/bakery_rows.h"
#include "core/repositories/base_repository.h"

namespace pos {

// One ingredient as it is written, already read from what was typed.
struct RecetaLinea {
    std::int64_t insumo_id = 0;
    Quantity cantidad;
};

// Recipes of finished products and the production that follows them.
class BakeryRepository final : public BaseRepository {
  public:
    using BaseRepository::BaseRepository;

    // Each ingredient needs `id` (not the finished product itself) and
    // `cantidad` (a number or typed text above zero); other keys are
    // ignored. A product's existing recipe keeps its id.
    Result save_receta(std::int64_t producto_id, const std::string& nombre,
                       const std::vector<RowRecord>& ingredientes);
    std::vector<RecetaIngrediente> get_receta(std::int64_t producto_id);
    // Ordered by recipe name; empty on any failure.
    std::vector<RecetaResumen> get_all_recetas();
    // Lowers every ingredient and raises the finished product in one
    // transaction, with the rows locked, or changes nothing at all.
    Result producir_producto(std::int64_t producto_id, const Value& cantidad_producir);
    Result delete_receta(std::int64_t receta_id);

    // The recipe's writes alone, on a transaction the caller holds and
    // commits (the demo shop fills every table in one).
    static void write_receta(MySQLConnection& conn, std::int64_t producto_id,
                             const std::string& nombre, const std::vector<RecetaLinea>& lineas);

    // Cost as the recipe table shows it: each line's quantity times unit
    // cost rounded to cents, the running sum rounded after every addition.
    static Money costo_produccion(const std::vector<RecetaIngrediente>& lineas);
    // The exact cost, unrounded; nothing beyond what an ExactAmount holds.
    static std::optional<ExactAmount> costo_exacto(const std::vector<RecetaIngrediente>& lineas);
    // The cost times (1 + margin / 100), the margin in percent, rounded
    // half away from zero to cents; nothing when the price is beyond what a
    // sale price holds (9,999,999,999.99 either way).
    static std::optional<Money> precio_con_margen(ExactAmount costo, Quantity margen);
    // "10.0", "2.5", "0.125": at least one decimal, no further trailing zeros.
    static std::string format_cantidad(Quantity q);
};

}  // namespace pos
