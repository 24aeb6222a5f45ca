#pragma once

#include <array>
#include <concepts>
#include <string>
#include <string_view>

#include "core/base/money.h"

namespace pos {

inline constexpr std::string_view VERSION = "1.0.1";

// Identity-document prefixes offered by the client forms.
inline constexpr std::array<std::string_view, 6> DOCUMENTOS_USUARIOS = {"V", "E", "P",
                                                                        "J", "G", "C"};

// Units of measure offered by the product form; "Kilogramo" and "Libra" mark
// goods sold by weight.
inline constexpr std::array<std::string_view, 14> PRODUCTO_UNIDAD = {
    "Unidad",  "Libra", "Kilogramo", "Caja",  "Paquete", "Lata",    "Galon",
    "Botella", "Tira",  "Sobre",     "Bolsa", "Saco",    "Tarjeta", "Otro"};

inline constexpr std::string_view MONEDA_SIMBOLO = "$";
inline constexpr std::string_view MONEDA_NOMBRE = "USD";
inline constexpr int MONEDA_DECIMALES = 2;
inline constexpr std::string_view MONEDA_SEPARADOR_MILLAR = ",";
inline constexpr std::string_view MONEDA_SEPARADOR_DECIMAL = ".";

// True for the units whose goods are sold by weight.
bool is_weight_unit(std::string_view unidad);

// "$ 1,234.50" (symbol) or "1,234.50" (without, used for bolivar amounts).
// The minus sign stays in front of the digits: "$ -5.00".
std::string format_currency(Money value, bool symbol = true);
// Rounded half away from zero to cents first.
std::string format_currency(double value, bool symbol = true);
// A number written as text is formatted as above; any other text comes back
// unchanged and without symbol.
std::string format_currency(std::string_view text, bool symbol = true);
// Whole numbers (also keeps a literal 0 from meaning a null text).
template <std::integral T>
requires(!std::same_as<T, bool>) std::string format_currency(T value, bool symbol = true) {
    return format_currency(static_cast<double>(value), symbol);
}
// Keeps string literals from picking the bool-converting overloads.
inline std::string format_currency(const char* text, bool symbol = true) {
    return format_currency(std::string_view(text), symbol);
}
inline std::string format_currency(const std::string& text, bool symbol = true) {
    return format_currency(std::string_view(text), symbol);
}

}  // namespace pos
