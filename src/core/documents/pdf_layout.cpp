/*
 * Lays out PDF pages through libharu with a cursor measured in millimetres from the top left
 * corner, converted to PDF points from the bottom left when something is drawn. Text arrives as
 * UTF-8 and becomes CP1252 before it is measured or drawn, to match the fonts' WinAnsiEncoding.
 * cell() and multi_cell() both end in draw_cell(), which uses the current font, fill colour and
 * cursor, so set those first and add a page before drawing. libharu reports failures to a callback
 * that stores the first one, and check() later turns it into an exception.
 */
#include "core/documents/pdf_layout.h"

#include <hpdf.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace pos {
namespace {

// A point is 1/72 inch and an inch 25.4 mm, so 210 mm is about 595.3 points.
constexpr double PT_PER_MM = 72.0 / 25.4;
constexpr double LINE_WIDTH_MM = 0.2;

// One decoded character, or -1 for a byte that starts no valid sequence.
// Advances `i` past what was read.
std::int32_t next_code_point(std::string_view s, std::size_t& i) {
    // The caller must make sure that i is below s.size().
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    std::int32_t cp = 0;
    // The lead byte's top bits give the length and its low bits start the value. For "ñ" (C3 B1),
    // 0xC3 leaves 3, and 3 << 6 joined with 0x31 gives 0xF1.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return -1;
    }
    if (i + len > s.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so a good character right after a broken sequence is
            // still read: C3 followed by "A" gives -1 and then "A".
            ++i;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    static constexpr std::int32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
    // For example C1 81 works out as 0x41, below the 0x80 at which two-byte forms begin.
    if (cp < min_for_len[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += len;
    return cp;
}

// Expects a real code point: -1 would take the first branch and come out as a stray byte. 0x20AC
// takes the third and gives E2 82 AC.
void append_utf8(std::string& out, std::int32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// CP1252 bytes 0x80..0x9F; 0 where the code page has no character.
constexpr std::int32_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char to_cp1252(std::int32_t cp) {
    if (cp == '\t') return ' ';
    if (cp < 0x20 || cp == 0x7F) return '?';
    if (cp < 0x80) return static_cast<char>(cp);
    // From 0xA0 to 0xFF, CP1252 and Unicode share the same numbers.
    if (cp >= 0xA0 && cp <= 0xFF) return static_cast<char>(cp);
    // The table's index is the byte less 0x80, so the euro sign, at index 0, becomes 0x80. The
    // zeros for unassigned bytes cannot match, as cp is at least 0x80 here.
    for (int k = 0; k < 32; ++k) {
        if (CP1252_HIGH[k] == cp) return static_cast<char>(0x80 + k);
    }
    return '?';
}

std::string cp1252_to_utf8(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        std::int32_t cp = b;
        // Only this range differs from Unicode; other bytes are already their own code point.
        if (b >= 0x80 && b < 0xA0) cp = CP1252_HIGH[b - 0x80] ? CP1252_HIGH[b - 0x80] : '?';
        append_utf8(out, cp);
    }
    return out;
}

// These belong to the standard PDF fonts, so no font file has to be loaded. The null answer makes
// set_font() throw.
const char* font_name_for(std::string_view style) {
    if (style.empty()) return "Helvetica";
    if (style == "B") return "Helvetica-Bold";
    if (style == "I") return "Helvetica-Oblique";
    if (style == "BI" || style == "IB") return "Helvetica-BoldOblique";
    return nullptr;
}

struct ErrorState {
    HPDF_STATUS error = HPDF_OK;
    HPDF_STATUS detail = 0;
};

// Only records the failure: an exception thrown here would have to pass through libharu's C code.
// check() throws once the call has returned.
void HPDF_STDCALL on_hpdf_error(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data) {
    auto* state = static_cast<ErrorState*>(user_data);
    // Keep the first failure: later ones are usually its consequences.
    if (state->error == HPDF_OK) {
        state->error = error_no;
        state->detail = detail_no;
    }
}

}  // namespace

// Each character, or each byte that cannot be decoded, becomes exactly one byte. The wrapping code
// relies on this to cut words at any position.
std::string utf8_to_cp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::int32_t cp = next_code_point(utf8, i);
        out += cp < 0 ? '?' : to_cp1252(cp);
    }
    return out;
}

// Counts characters, not bytes, and so does not cut inside a valid one: 3 characters of "Piña" are
// the 4 bytes of "Piñ". A broken byte counts as one.
std::string utf8_prefix(std::string_view utf8, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < utf8.size(); ++n) next_code_point(utf8, i);
    return std::string(utf8.substr(0, i));
}

std::string utf8_upper(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        std::int32_t cp = next_code_point(utf8, i);
        if (cp < 0) {
            // Bytes that cannot be decoded are copied unchanged.
            out.append(utf8.substr(start, i - start));
            continue;
        }
        // In ASCII and Latin-1 a small letter lies 0x20 above its capital, as é (0xE9) and É
        // (0xC9). 0xF7 is the division sign, and the capital of ÿ lies outside Latin-1. Other
        // characters pass unchanged.
        if (cp >= 'a' && cp <= 'z')
            cp -= 0x20;
        else if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
            cp -= 0x20;
        else if (cp == 0xFF)
            cp = 0x178;
        append_utf8(out, cp);
    }
    return out;
}

// Held on the heap through doc_, so the address of err given to HPDF_New stays valid while the
// document exists.
struct PdfLayout::Doc {
    HPDF_Doc pdf = nullptr;
    HPDF_Page page = nullptr;
    HPDF_Font font = nullptr;
    ErrorState err;
};

PdfLayout::PdfLayout() : doc_(std::make_unique<Doc>()) {
    doc_->pdf = HPDF_New(on_hpdf_error, &doc_->err);
    if (!doc_->pdf) throw std::runtime_error("No se pudo crear el documento PDF");
    HPDF_SetCompressionMode(doc_->pdf, HPDF_COMP_ALL);
    // A starting font lets text be measured before the caller chooses one.
    set_font("", 12);
    check("iniciar el documento");
}

PdfLayout::~PdfLayout() {
    // Pages and fonts belong to the document and are released with it.
    if (doc_ && doc_->pdf) HPDF_Free(doc_->pdf);
}

// Call this after libharu calls that may fail. The argument completes a Spanish sentence, so it
// starts with an infinitive, as in "medir un texto".
void PdfLayout::check(const char* what) const {
    if (doc_->err.error == HPDF_OK) return;
    char buf[160];
    std::snprintf(buf, sizeof buf, "libharu no pudo %s (error 0x%04X, detalle %u)", what,
                  static_cast<unsigned>(doc_->err.error), static_cast<unsigned>(doc_->err.detail));
    // Both records are cleared before throwing: a leftover here would be blamed on the next
    // operation, and one in libharu would make its later calls fail.
    doc_->err.error = HPDF_OK;
    HPDF_ResetError(doc_->pdf);
    throw std::runtime_error(buf);
}

void PdfLayout::require_page() const {
    if (!doc_->page) throw std::logic_error("PdfLayout: no page has been added");
}

// The cursor does not move; new margins show at the next add_page(), ln() or cell that uses them.
void PdfLayout::set_margins(double left, double top, double right) {
    left_ = left;
    top_ = top;
    right_ = right;
}

void PdfLayout::set_auto_page_break(bool on, double bottom_margin) {
    auto_break_ = on;
    bottom_ = bottom_margin;
}

void PdfLayout::add_page(double width_mm, double height_mm) {
    if (width_mm <= 0 || height_mm <= 0) throw std::invalid_argument("PdfLayout: bad page size");
    HPDF_Page page = HPDF_AddPage(doc_->pdf);
    check("añadir una página");
    HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(width_mm * PT_PER_MM));
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(height_mm * PT_PER_MM));
    // The line width belongs to the page's own graphics state, so each new page needs it again.
    HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(LINE_WIDTH_MM * PT_PER_MM));
    check("dimensionar la página");
    // The page becomes current only after the checks pass; the cursor then goes to the top left
    // margins.
    doc_->page = page;
    page_w_ = width_mm;
    page_h_ = height_mm;
    x_ = left_;
    y_ = top_;
    ++page_count_;
}

void PdfLayout::set_font(std::string_view style, double size_pt) {
    const char* name = font_name_for(style);
    if (!name)
        throw std::invalid_argument("PdfLayout: unknown font style '" + std::string(style) + "'");
    HPDF_Font font = HPDF_GetFont(doc_->pdf, name, "WinAnsiEncoding");
    check("cargar la fuente");
    // Only remembered here; draw_cell() applies the font and size to the page, so a choice carries
    // over to new pages.
    doc_->font = font;
    font_size_ = size_pt;
}

void PdfLayout::set_fill_color(int r, int g, int b) {
    fill_r_ = std::clamp(r, 0, 255);
    fill_g_ = std::clamp(g, 0, 255);
    fill_b_ = std::clamp(b, 0, 255);
}

void PdfLayout::set_xy(double x, double y) {
    x_ = x;
    y_ = y;
}

void PdfLayout::ln(double height) {
    x_ = left_;
    y_ += height;
}

double PdfLayout::width_cp1252(const std::string& text) const {
    if (text.empty()) return 0;
    const HPDF_TextWidth tw =
        HPDF_Font_TextWidth(doc_->font, reinterpret_cast<const HPDF_BYTE*>(text.data()),
                            static_cast<HPDF_UINT>(text.size()));
    check("medir un texto");
    // libharu answers in thousandths of the font size: 2000 units at 12 pt are 24 points, or about
    // 8.47 mm.
    return static_cast<double>(tw.width) * font_size_ / 1000.0 / PT_PER_MM;
}

double PdfLayout::string_width(std::string_view utf8) const {
    return width_cp1252(utf8_to_cp1252(utf8));
}

void PdfLayout::cell(double width, double height, std::string_view text, std::string_view border,
                     Move move, Align align, bool fill) {
    draw_cell(width, height, utf8_to_cp1252(text), border, move, align, fill);
}

// Paints in black whatever set_fill_color() chose and leaves the cursor alone. There is no check()
// here, so a libharu failure comes out at the next call that has one.
void PdfLayout::fill_rect(double x, double y, double width, double height) {
    require_page();
    HPDF_Page page = doc_->page;
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
    // PDF places a rectangle by its lower left corner: 20 mm high at y 10 on a 297 mm page starts
    // 267 mm from the bottom.
    HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(x * PT_PER_MM),
                        static_cast<HPDF_REAL>((page_h_ - y - height) * PT_PER_MM),
                        static_cast<HPDF_REAL>(width * PT_PER_MM),
                        static_cast<HPDF_REAL>(height * PT_PER_MM));
    HPDF_Page_Fill(page);
}

// Takes text already in CP1252. Background, borders and text are drawn in that order, because
// later marks cover earlier ones.
void PdfLayout::draw_cell(double w, double h, const std::string& text, std::string_view border,
                          Move move, Align align, bool fill) {
    require_page();
    // With a 297 mm page and a 15 mm bottom margin, a 6 mm cell at y 280 would end at 286, past
    // 282, and moves to a new page. A cell at the top margin stays put, so one taller than the
    // page does not leave a blank page before it.
    if (auto_break_ && y_ + h > page_h_ - bottom_ && y_ > top_) {
        const double keep_x = x_;
        add_page(page_w_, page_h_);
        // add_page() returns to the left margin, but the cell must keep its column.
        x_ = keep_x;
    }
    // Width 0 means up to the right margin.
    if (w == 0) w = page_w_ - right_ - x_;
    HPDF_Page page = doc_->page;
    const auto X = [](double mm) { return static_cast<HPDF_REAL>(mm * PT_PER_MM); };
    const auto Y = [this](double mm) { return static_cast<HPDF_REAL>((page_h_ - mm) * PT_PER_MM); };

    const bool full_border = border == "1";
    if (fill || full_border) {
        if (fill) {
            // Colours are set before the rectangle because libharu refuses to change them while a
            // path is open.
            HPDF_Page_SetRGBFill(page, fill_r_ / 255.0f, fill_g_ / 255.0f, fill_b_ / 255.0f);
        }
        HPDF_Page_SetRGBStroke(page, 0, 0, 0);
        HPDF_Page_Rectangle(page, X(x_), Y(y_ + h), X(w), X(h));
        if (fill && full_border)
            HPDF_Page_FillStroke(page);
        else if (fill)
            HPDF_Page_Fill(page);
        else
            HPDF_Page_Stroke(page);
    }
    if (!full_border && !border.empty()) {
        HPDF_Page_SetRGBStroke(page, 0, 0, 0);
        const auto line = [&](double x1, double y1, double x2, double y2) {
            HPDF_Page_MoveTo(page, X(x1), Y(y1));
            HPDF_Page_LineTo(page, X(x2), Y(y2));
        };
        bool any = false;
        if (border.find('L') != std::string_view::npos) line(x_, y_, x_, y_ + h), any = true;
        if (border.find('T') != std::string_view::npos) line(x_, y_, x_ + w, y_), any = true;
        if (border.find('R') != std::string_view::npos)
            line(x_ + w, y_, x_ + w, y_ + h), any = true;
        if (border.find('B') != std::string_view::npos)
            line(x_, y_ + h, x_ + w, y_ + h), any = true;
        // libharu reports an error for a stroke without a path, which letters other than L, T, R
        // and B would cause.
        if (any) HPDF_Page_Stroke(page);
    }
    if (!text.empty()) {
        // Text wider than the cell is not cut: it runs past the right edge, or past both edges
        // when centred.
        const double sw = width_cp1252(text);
        double dx = CELL_MARGIN;
        if (align == Align::Right)
            dx = w - CELL_MARGIN - sw;
        else if (align == Align::Center)
            dx = (w - sw) / 2;
        const double font_mm = font_size_ / PT_PER_MM;
        // The baseline sits a little below the middle so that letters look centred: in a 10 mm
        // cell at 12 pt (4.23 mm) it is 5 + 1.27 = 6.27 mm from the top.
        const double baseline = y_ + 0.5 * h + 0.3 * font_mm;
        // PDF paints text with the fill colour, so the cell's background colour must be replaced
        // first.
        HPDF_Page_SetRGBFill(page, 0, 0, 0);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, doc_->font, static_cast<HPDF_REAL>(font_size_));
        HPDF_Page_TextOut(page, X(x_ + dx), Y(baseline), text.c_str());
        HPDF_Page_EndText(page);
    }
    check("dibujar una celda");
    last_h_ = h;
    switch (move) {
        case Move::Right:
            x_ += w;
            break;
        case Move::NextLine:
            x_ = left_;
            y_ += h;
            break;
        case Move::Below:
            y_ += h;
            break;
    }
}

namespace {

// Lines of `text` (CP1252) no wider than `max_w` by `measure`.
template <class Measure>
std::vector<std::string> wrap_cp1252(const std::string& text, double max_w, Measure measure) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string para =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string current;
        std::size_t pos = 0;
        bool any_word = false;
        // The "<=" gives an empty paragraph one pass; size() + 1 is the end mark set below.
        while (pos <= para.size()) {
            std::size_t blank = para.find(' ', pos);
            std::string word =
                para.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos);
            pos = blank == std::string::npos ? para.size() + 1 : blank + 1;
            if (word.empty()) continue;  // runs of blanks count as one
            any_word = true;
            std::string candidate = current.empty() ? word : current + ' ' + word;
            // Words join the line for as long as the whole of it, blanks included, still fits.
            if (measure(candidate) <= max_w) {
                current = std::move(candidate);
                continue;
            }
            if (!current.empty()) lines.push_back(std::move(current));
            current.clear();
            // A word wider than the cell is split where it stops fitting.
            while (word.size() > 1 && measure(word) > max_w) {
                // At least one character is taken even if it is too wide, so the loop always ends.
                // Seven equal letters with room for three split into 3, 3 and 1.
                std::size_t n = 1;
                while (n < word.size() && measure(word.substr(0, n + 1)) <= max_w) ++n;
                lines.push_back(word.substr(0, n));
                word.erase(0, n);
            }
            // The rest of a split word starts a line that later words can still join.
            current = std::move(word);
        }
        // An empty paragraph still takes a line.
        if (!current.empty() || !any_word) lines.push_back(std::move(current));
        if (end == std::string::npos) break;
        // A text ending in a line break leaves an empty last paragraph, so "a" and a break give
        // two lines.
        start = end + 1;
    }
    return lines;
}

// CP1252 text that keeps its line breaks (the converter turns controls into
// "?"); "\r\n" counts as one break.
std::string cp1252_keep_breaks(std::string_view utf8) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = utf8.find('\n', start);
        std::string_view para =
            utf8.substr(start, end == std::string_view::npos ? utf8.npos : end - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        out += utf8_to_cp1252(para);
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace

// Breaks text just as multi_cell() does with the same width, font and cursor, so the number of
// lines can be known before drawing. Characters missing from CP1252 come back as "?".
std::vector<std::string> PdfLayout::wrap_lines(double width, std::string_view text) const {
    if (width == 0) width = page_w_ - right_ - x_;
    const double max_w = width - 2 * CELL_MARGIN;
    std::vector<std::string> out;
    for (const auto& line : wrap_cp1252(cp1252_keep_breaks(text), max_w,
                                        [this](const std::string& s) { return width_cp1252(s); }))
        out.push_back(cp1252_to_utf8(line));
    return out;
}

void PdfLayout::multi_cell(double width, double line_height, std::string_view text,
                           std::string_view border, Align align, bool fill) {
    require_page();
    // Fixed before the loop so that the wrapping and the cells use the same width.
    if (width == 0) width = page_w_ - right_ - x_;
    const double max_w = width - 2 * CELL_MARGIN;
    const auto lines = wrap_cp1252(cp1252_keep_breaks(text), max_w,
                                   [this](const std::string& s) { return width_cp1252(s); });
    const bool all = border == "1";
    const bool has_l = all || border.find('L') != std::string_view::npos;
    const bool has_r = all || border.find('R') != std::string_view::npos;
    const bool has_t = all || border.find('T') != std::string_view::npos;
    const bool has_b = all || border.find('B') != std::string_view::npos;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The sides go on each line, the top on the first and the bottom on the last, so the lines
        // together form one frame. Each line is a cell of its own, so the block can continue on a
        // new page.
        std::string b;
        if (has_l) b += 'L';
        if (has_r) b += 'R';
        if (has_t && i == 0) b += 'T';
        if (has_b && i + 1 == lines.size()) b += 'B';
        draw_cell(width, line_height, lines[i], b, Move::Below, align, fill);
    }
    // The lines move only downwards; the cursor returns to the left margin at the end.
    x_ = left_;
}

std::string PdfLayout::output() {
    HPDF_SaveToStream(doc_->pdf);
    check("componer el documento");
    const HPDF_UINT32 size = HPDF_GetStreamSize(doc_->pdf);
    std::string bytes(size, '\0');
    // Rewinds the stream so that reading starts at its first byte.
    HPDF_ResetStream(doc_->pdf);
    // Goes in as the room in the buffer and comes back as the number of bytes read.
    HPDF_UINT32 read = size;
    HPDF_ReadFromStream(doc_->pdf, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &read);
    // Reading to the very end reports "end of stream", which is no failure.
    doc_->err.error = HPDF_OK;
    HPDF_ResetError(doc_->pdf);
    // The error record has just been cleared, so this count is what shows a short read.
    if (read != size) throw std::runtime_error("No se pudo leer el documento PDF compuesto");
    return bytes;
}

void PdfLayout::save(const std::filesystem::path& path) {
    // Composed before the file is opened, so a failure here leaves an existing file untouched.
    const std::string bytes = output();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw std::runtime_error("No se pudo escribir '" + path.string() +
                                 "': " + std::strerror(errno));
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so an error such as a full disk is seen by the
    // test below.
    out.close();
    if (!out) throw std::runtime_error("No se pudo escribir '" + path.string() + "'");
}

// Needs a page and a cursor at the left margin, or the lines will not be centred between the
// margins. It moves down 24 mm (10 + 8 + 6) and leaves the italic 10 pt font set, so choose a font
// again for what follows.
void report_heading(PdfLayout& pdf, std::string_view title, std::string_view empresa,
                    std::string_view generado) {
    using Align = PdfLayout::Align;
    using Move = PdfLayout::Move;
    pdf.set_font("B", 16);
    pdf.cell(0, 10, title, "", Move::NextLine, Align::Center);
    pdf.set_font("B", 12);
    pdf.cell(0, 8, empresa, "", Move::NextLine, Align::Center);
    pdf.set_font("I", 10);
    pdf.cell(0, 6, "Generado el: " + std::string(generado), "", Move::NextLine, Align::Center);
}

}  // namespace pos
