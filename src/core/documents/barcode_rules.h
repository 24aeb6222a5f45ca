#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/documents/escpos_encoder.h"

namespace pos {

// Whether a product code can be printed in a symbology, checked before a
// label is made: a printer given a code it cannot encode prints nothing, or
// garbage, and the sheet would show a barcode no scanner reads.
//   EAN-13: 13 digits whose last is the check digit, or 12 digits (the check
//   digit is then worked out and added).
//   Code 128: 1 to 40 printable ASCII characters (code set B).
// The reason in Spanish when it cannot, nothing when it can.
std::optional<std::string> barcode_problem(EscPosEncoder::Symbology symbology,
                                           std::string_view code);

// The code as printed: an EAN-13 of 12 digits gets its check digit; other
// codes are returned as they are. Only for codes barcode_problem accepts.
std::string printable_code(EscPosEncoder::Symbology symbology, std::string_view code);

// "EAN-13" or "Code 128".
const char* symbology_name(EscPosEncoder::Symbology symbology);

}  // namespace pos
