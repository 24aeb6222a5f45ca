/*
 * Decides whether a product code fits the chosen symbology, and completes a 12-digit EAN-13 for
 * printing. Both jobs share one check-digit routine, so the digit demanded of a 13-digit code is
 * the one appended to a 12-digit code. The check must pass before a code is completed, since the
 * arithmetic takes its input to be digits.
 */
#include "core/documents/barcode_rules.h"

#include <algorithm>

namespace pos {
namespace {

constexpr std::size_t CODE128_MAX = 40;

bool all_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Weights 1 and 3 from the left over the first twelve digits.
char ean13_check_digit(std::string_view twelve) {
    // Reads exactly twelve digits, so a 13-digit code can be passed whole. For 123456789012 the
    // sum is 26 + 3 * 22 = 92, giving 8; the outer % 10 turns 10 into 0 when the sum ends in 0.
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i) sum += (twelve[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

}  // namespace

std::optional<std::string> barcode_problem(EscPosEncoder::Symbology symbology,
                                           std::string_view code) {
    using S = EscPosEncoder::Symbology;
    if (symbology == S::Ean13) {
        if (!all_digits(code) || (code.size() != 12 && code.size() != 13))
            return "un EAN-13 lleva 12 o 13 dígitos y nada más";
        if (code.size() == 13 && code[12] != ean13_check_digit(code))
            return "el último dígito de un EAN-13 de 13 cifras debe ser " +
                   std::string(1, ean13_check_digit(code));
        return std::nullopt;
    }
    if (code.empty()) return "el producto no tiene código";
    if (code.size() > CODE128_MAX)
        return "un Code 128 de etiqueta lleva hasta " + std::to_string(CODE128_MAX) + " caracteres";
    // Every byte of an accented UTF-8 letter falls outside this range, whether char is signed or
    // not.
    if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= 32 && c <= 126; }))
        return "un Code 128 lleva solo letras sin tilde, dígitos y signos";
    return std::nullopt;
}

std::string printable_code(EscPosEncoder::Symbology symbology, std::string_view code) {
    std::string out(code);
    if (symbology == EscPosEncoder::Symbology::Ean13 && code.size() == 12)
        out += ean13_check_digit(code);
    return out;
}

const char* symbology_name(EscPosEncoder::Symbology symbology) {
    return symbology == EscPosEncoder::Symbology::Ean13 ? "EAN-13" : "Code 128";
}

}  // namespace pos
