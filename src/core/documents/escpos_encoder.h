#pragma once

// The bytes of an ESC/POS job, built command by command. Text comes in as
// UTF-8 and goes out in the printer's code page (PC858, see code_page_858.h),
// which init() selects, so every job starts from a known state whatever the
// last one left behind.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

struct MonoBitmap;

class EscPosEncoder {
  public:
    enum class Align : std::uint8_t { Left = 0, Center = 1, Right = 2 };
    enum class Cut : std::uint8_t { Full = 0, Partial = 1 };
    enum class Symbology { Ean13, Code128 };
    // Error correction of a QR symbol: L 7 %, M 15 %, Q 25 %, H 30 %.
    enum class QrLevel : std::uint8_t { L = 48, M = 49, Q = 50, H = 51 };

    // ESC @ and ESC t 19.
    EscPosEncoder& init();
    EscPosEncoder& align(Align a);
    EscPosEncoder& bold(bool on);
    // GS ! with double width and height together, or normal size.
    EscPosEncoder& double_size(bool on);
    // The text in the code page, without a line feed.
    EscPosEncoder& text(std::string_view utf8);
    // The text and a line feed.
    EscPosEncoder& line(std::string_view utf8 = {});
    // ESC d n: n blank lines.
    EscPosEncoder& feed(std::uint8_t lines);
    // GS V 65/66 3: feeds the paper to the cutter, then cuts.
    EscPosEncoder& cut(Cut kind = Cut::Partial);
    // ESC p m t1 t2: pin 2 (m 0) or pin 5 (m 1), on and off times in
    // milliseconds (sent in 2 ms units, 2 to 510 ms).
    EscPosEncoder& pulse(int pin, int on_ms, int off_ms);
    // GS h / GS w / GS H 2 / GS k m n data: the code printed under the bars.
    // The caller checks the code for the symbology (barcode_rules.h).
    EscPosEncoder& barcode(Symbology symbology, std::string_view code, std::uint8_t height = 80,
                           std::uint8_t module_width = 2);
    // GS ( k: model 2, module size 1-16, error level, store, print.
    EscPosEncoder& qr(std::string_view data, std::uint8_t module_size = 6,
                      QrLevel level = QrLevel::M);
    // GS v 0: a raster image, one bit a dot, rows padded to whole bytes.
    EscPosEncoder& raster(const MonoBitmap& image);
    // DLE EOT n: the printer answers one status byte (n 4: the paper sensor).
    EscPosEncoder& status_request(std::uint8_t n);
    // Bytes as they are (another job's bytes, a command not above).
    EscPosEncoder& raw(std::string_view bytes);

    // The job's bytes (the encoder is empty afterwards).
    std::string take() { return std::move(bytes_); }

  private:
    EscPosEncoder& put(std::initializer_list<std::uint8_t> b);
    std::string bytes_;
};

// A black-and-white picture, row by row, one bool a dot (true = black).
struct MonoBitmap {
    int width = 0;
    int height = 0;
    std::vector<bool> dots;
    bool at(int x, int y) const { return dots[static_cast<std::size_t>(y * width + x)]; }
};

}  // namespace pos
