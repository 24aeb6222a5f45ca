/*
 * Builds a printer job as one string of bytes. Each method appends its command to bytes_, mostly
 * through put(), and returns the encoder so that calls can be chained. The order of the calls is
 * the order on paper, and a setting such as bold or alignment holds until another command changes
 * it. The argument checks in pulse(), barcode() and qr() throw before anything is appended, so a
 * refused call leaves the job as it was.
 */
#include "core/documents/escpos_encoder.h"

#include <algorithm>
#include <stdexcept>

#include "core/documents/code_page_858.h"

namespace pos {
namespace {

constexpr std::uint8_t ESC = 0x1B;
constexpr std::uint8_t GS = 0x1D;
constexpr std::uint8_t DLE = 0x10;
constexpr std::uint8_t EOT = 0x04;
constexpr std::uint8_t LF = 0x0A;

// GS k m with a length byte (the "B" form): EAN-13 67, Code 128 73.
constexpr std::uint8_t EAN13_M = 67;
constexpr std::uint8_t CODE128_M = 73;

// One byte in steps of 2 ms: 50 ms gives 25, 1 ms is raised to one step, and 600 ms is held at 255
// (510 ms).
std::uint8_t two_ms_units(int ms) { return static_cast<std::uint8_t>(std::clamp(ms / 2, 1, 255)); }

}  // namespace

EscPosEncoder& EscPosEncoder::put(std::initializer_list<std::uint8_t> b) {
    for (std::uint8_t c : b) bytes_.push_back(static_cast<char>(c));
    return *this;
}

EscPosEncoder& EscPosEncoder::init() { return put({ESC, '@', ESC, 't', PC858_TABLE}); }

EscPosEncoder& EscPosEncoder::align(Align a) {
    return put({ESC, 'a', static_cast<std::uint8_t>(a)});
}

EscPosEncoder& EscPosEncoder::bold(bool on) {
    return put({ESC, 'E', static_cast<std::uint8_t>(on)});
}

EscPosEncoder& EscPosEncoder::double_size(bool on) {
    // The high digit is for width and the low one for height, each holding the multiple less one,
    // so 0x11 doubles both.
    return put({GS, '!', static_cast<std::uint8_t>(on ? 0x11 : 0x00)});
}

EscPosEncoder& EscPosEncoder::text(std::string_view utf8) {
    bytes_ += utf8_to_pc858(utf8);
    return *this;
}

EscPosEncoder& EscPosEncoder::line(std::string_view utf8) {
    text(utf8);
    return put({LF});
}

EscPosEncoder& EscPosEncoder::feed(std::uint8_t lines) { return put({ESC, 'd', lines}); }

EscPosEncoder& EscPosEncoder::cut(Cut kind) {
    return put({GS, 'V', static_cast<std::uint8_t>(65 + static_cast<std::uint8_t>(kind)), 3});
}

EscPosEncoder& EscPosEncoder::pulse(int pin, int on_ms, int off_ms) {
    if (pin != 2 && pin != 5) throw std::invalid_argument("la gaveta va en el pin 2 o el 5");
    return put({ESC, 'p', static_cast<std::uint8_t>(pin == 2 ? 0 : 1), two_ms_units(on_ms),
                two_ms_units(off_ms)});
}

EscPosEncoder& EscPosEncoder::barcode(Symbology symbology, std::string_view code,
                                      std::uint8_t height, std::uint8_t module_width) {
    std::string data(code);
    // Code set B for Code 128: letters, digits and punctuation as typed.
    if (symbology == Symbology::Code128) data = "{B" + data;
    // The length travels in one byte and counts the "{B" prefix, which leaves a Code 128 code 253
    // characters.
    if (data.size() > 255) throw std::invalid_argument("código de barras demasiado largo");
    put({GS, 'h', height, GS, 'w', module_width, GS, 'H', 2});
    put({GS, 'k', symbology == Symbology::Ean13 ? EAN13_M : CODE128_M,
         static_cast<std::uint8_t>(data.size())});
    bytes_ += data;
    return *this;
}

EscPosEncoder& EscPosEncoder::qr(std::string_view data, std::uint8_t module_size, QrLevel level) {
    // The command's length also counts the three bytes '1', 'P', '0' sent ahead of the data. It
    // goes low byte first: 300 bytes of data give 303, sent as 0x2F 0x01.
    const std::size_t stored = data.size() + 3;
    if (stored > 7089) throw std::invalid_argument("texto del QR demasiado largo");
    // Function 165: model 2; 167: module size; 169: error level; 180: store;
    // 181: print what was stored.
    put({GS, '(', 'k', 4, 0, '1', 'A', '2', 0});
    put({GS, '(', 'k', 3, 0, '1', 'C', std::clamp<std::uint8_t>(module_size, 1, 16)});
    put({GS, '(', 'k', 3, 0, '1', 'E', static_cast<std::uint8_t>(level)});
    put({GS, '(', 'k', static_cast<std::uint8_t>(stored & 0xFF),
         static_cast<std::uint8_t>(stored >> 8), '1', 'P', '0'});
    bytes_ += data;
    return put({GS, '(', 'k', 3, 0, '1', 'Q', '0'});
}

EscPosEncoder& EscPosEncoder::raster(const MonoBitmap& image) {
    // Rounded up to whole bytes: 100 dots take 13 bytes, with the last 4 bits unused.
    const int row_bytes = (image.width + 7) / 8;
    put({GS, 'v', '0', 0, static_cast<std::uint8_t>(row_bytes & 0xFF),
         static_cast<std::uint8_t>(row_bytes >> 8), static_cast<std::uint8_t>(image.height & 0xFF),
         static_cast<std::uint8_t>(image.height >> 8)});
    for (int y = 0; y < image.height; ++y) {
        for (int b = 0; b < row_bytes; ++b) {
            std::uint8_t byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = b * 8 + bit;
                // The leftmost dot is the highest bit. The width test keeps the padding white and
                // stops at() from reading the next row's dots.
                if (x < image.width && image.at(x, y))
                    byte |= static_cast<std::uint8_t>(0x80 >> bit);
            }
            bytes_.push_back(static_cast<char>(byte));
        }
    }
    return *this;
}

EscPosEncoder& EscPosEncoder::status_request(std::uint8_t n) { return put({DLE, EOT, n}); }

EscPosEncoder& EscPosEncoder::raw(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
}

}  // namespace pos
