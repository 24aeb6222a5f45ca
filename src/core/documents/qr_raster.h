#pragma once

#include <string_view>

#include "core/documents/escpos_encoder.h"

namespace pos {

// The QR symbol of `data` (error level M, as the printer's own command asks)
// drawn as dots for GS v 0: each module `scale` dots square, with the quiet
// zone of four modules the readers need. For printers whose firmware has no
// QR command. Throws std::runtime_error when libqrencode cannot encode it.
MonoBitmap qr_bitmap(std::string_view data, int scale);

}  // namespace pos
