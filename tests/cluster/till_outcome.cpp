/*
 * Reduces the program's answers to a Told, and a Told to the word used in the log. A sale's fate
 * maps directly, while a plain Result has only its flag and message text to go by.
 */
#include "cluster/till_outcome.h"

#include <array>

namespace pos::cluster {
namespace {

// The starts of the shop's own refusals (stock, credit, register, receivable
// and void rules); each is given before anything is written.
constexpr std::array<std::string_view, 10> REFUSALS = {
    "Stock insuficiente",
    "Límite de crédito excedido",
    "Debe abrir caja",
    "No se encontró la venta",
    "La caja ya está abierta",
    "La caja ya está cerrada",
    "Monto inválido",
    "La cuenta no tiene saldo pendiente",
    "Cuenta por cobrar no encontrada",
    "Abra la caja antes de anular",
};

}  // namespace

// Success is tested first, then the start of the message, so details after a known refusal don't
// matter. A refusal reworded in the program and not in REFUSALS would turn into not_confirmed.
// This overload never gives failed.
Told told_of(const Result& r) {
    if (r.ok) return Told::registered;
    for (std::string_view start : REFUSALS)
        if (std::string_view(r.message).starts_with(start)) return Told::refused;
    return Told::not_confirmed;
}

Told told_of(const SaleAnswer& a) {
    switch (a.fate) {
        case SaleFate::registered:
            return Told::registered;
        case SaleFate::refused:
            return Told::refused;
        case SaleFate::failed:
            return Told::failed;
        case SaleFate::unconfirmed:
            return Told::not_confirmed;
    }
    // Reached only by a value outside the enumerators, which is taken as the least certain
    // outcome.
    return Told::not_confirmed;
}

std::string_view name_of(Told told) {
    switch (told) {
        case Told::registered:
            return "registered";
        case Told::refused:
            return "refused";
        case Told::failed:
            return "failed";
        case Told::not_confirmed:
            return "not_confirmed";
    }
    return "?";
}

}  // namespace pos::cluster
