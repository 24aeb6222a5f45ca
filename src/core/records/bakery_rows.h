#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/money.h"

namespace pos {

// One ingredient of a stored recipe, per unit of the finished product.
struct RecetaIngrediente {
    std::int64_t insumo_id = 0;
    std::string nombre;
    Quantity cantidad;  // in the ingredient's own unit
    Money costo_unit;   // the ingredient's purchase price
    std::string unidad;
    friend bool operator==(const RecetaIngrediente&, const RecetaIngrediente&) = default;
};

struct RecetaResumen {
    std::int64_t receta_id = 0;
    std::int64_t producto_id = 0;
    std::string receta_nombre;
    std::optional<Money> producto_precio_venta_1;  // nothing when the product is gone
    std::int64_t num_ingredientes = 0;
    friend bool operator==(const RecetaResumen&, const RecetaResumen&) = default;
};

}  // namespace pos
