#pragma once

#include <string>
#include <string_view>

namespace pos {

// The receipt printer's code page: PC858 (Western European with the euro),
// selected by ESC t 19 on Epson-compatible printers. It holds every letter a
// Spanish ticket needs (á é í ó ú ü ñ Ñ and their capitals, ¿ ¡ €, °) at the
// byte where the printer's font draws it.
inline constexpr unsigned char PC858_TABLE = 19;

// UTF-8 to PC858 bytes. ASCII passes unchanged; a character PC858 lacks, a
// control character or a broken UTF-8 sequence becomes "?", so a name typed
// with an emoji still prints as a readable line.
std::string utf8_to_pc858(std::string_view utf8);

// Characters (not bytes) of a UTF-8 text: the column count a line takes.
std::size_t utf8_length(std::string_view utf8);

}  // namespace pos
