/*
 * Encodes text as a QR code and draws it as a bitmap, each module a square of `scale` dots.
 */
#include "core/documents/qr_raster.h"

#include <qrencode.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace pos {

MonoBitmap qr_bitmap(std::string_view data, int scale) {
    constexpr int QUIET = 4;
    const std::string text(data);
    // Version 0 lets the library choose the smallest symbol that fits; the deleter frees it on
    // each way out.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) throw std::runtime_error("no se pudo generar el código QR");
    const int modules = code->width + 2 * QUIET;
    MonoBitmap image;
    image.width = modules * scale;
    image.height = modules * scale;
    image.dots.assign(static_cast<std::size_t>(image.width * image.height), false);
    for (int my = 0; my < code->width; ++my) {
        for (int mx = 0; mx < code->width; ++mx) {
            // Bit 0 of each libqrencode byte: the module is dark.
            if (!(code->data[my * code->width + mx] & 1)) continue;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    // The light margin shifts each module: with 21 modules and scale 4 the side is
                    // (21 + 8) * 4 = 116 dots, and module 0 starts at dot 16.
                    const int x = (mx + QUIET) * scale + dx;
                    const int y = (my + QUIET) * scale + dy;
                    image.dots[static_cast<std::size_t>(y * image.width + x)] = true;
                }
        }
    }
    return image;
}

}  // namespace pos
