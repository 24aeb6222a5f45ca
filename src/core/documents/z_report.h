#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/records/caja_rows.h"

namespace pos {

class Clock;

// The lines of a session's summary as both the register screen and the Z
// document write them: one per method and currency with what it took in,
// gave as change, took on receivables, gave back on voids and holds now
// (the opening included).
struct ResumenFila {
    std::string metodo;
    std::string moneda;  // "USD" / "Bs"
    std::string inicial, ventas, cambio, abonos, anulaciones, neto;
};
std::vector<ResumenFila> resumen_filas(const CajaResumen& resumen);

// Per currency: the opening, the cash the drawer should hold, what was
// counted and the difference ("" while the session is open).
struct EfectivoFila {
    std::string moneda;
    std::string inicial, esperado, contado, diferencia;
};
std::vector<EfectivoFila> efectivo_filas(const CajaResumen& resumen);

// The Z summary of a closed session as an A4 PDF written to `file`; throws
// std::runtime_error when it cannot be written.
void write_z_report(const CajaResumen& resumen, const std::string& empresa, const Clock& clock,
                    const std::filesystem::path& file);

}  // namespace pos
