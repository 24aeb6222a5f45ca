#pragma once

// A small cell layout over libharu, in millimetres with the origin at the top
// left of the page: text cells of a given width and height, optional borders
// and fill, line breaks, word-wrapped cells and automatic page breaks. Only
// the PDF core font Helvetica is used (never embedded); text comes in as
// UTF-8 and is drawn as CP1252 ("WinAnsiEncoding").

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

// UTF-8 to CP1252. A character CP1252 lacks, a control character or a broken
// UTF-8 byte becomes "?"; a tab becomes a blank.
std::string utf8_to_cp1252(std::string_view utf8);

// The first `count` characters (not bytes) of a UTF-8 text.
std::string utf8_prefix(std::string_view utf8, std::size_t count);

// Upper case for ASCII and the Latin-1 letters (á → Á, ñ → Ñ); other
// characters are kept as they are.
std::string utf8_upper(std::string_view utf8);

class PdfLayout {
  public:
    enum class Align { Left, Center, Right };
    // Where the cursor goes after a cell: to its right, to the start of the
    // next line (left margin), or below the cell at the same x.
    enum class Move { Right, NextLine, Below };

    // Throws std::runtime_error when libharu cannot start a document.
    PdfLayout();
    ~PdfLayout();
    PdfLayout(const PdfLayout&) = delete;
    PdfLayout& operator=(const PdfLayout&) = delete;

    // Margins in mm; they apply to pages added afterwards and to line breaks.
    void set_margins(double left, double top, double right);
    // With `on`, a cell that would pass `bottom_margin` mm above the page's
    // bottom edge goes to a new page of the current page's size.
    void set_auto_page_break(bool on, double bottom_margin);

    void add_page(double width_mm, double height_mm);

    // Style "", "B", "I" or "BI" of Helvetica; size in points. Throws
    // std::invalid_argument for another style.
    void set_font(std::string_view style, double size_pt);
    void set_fill_color(int r, int g, int b);

    // `width` 0 reaches the right margin. `border` is "" (none), "1" (all
    // sides) or any of the letters L, T, R, B.
    void cell(double width, double height, std::string_view text = {}, std::string_view border = {},
              Move move = Move::Right, Align align = Align::Left, bool fill = false);
    // Text broken at "\n" and wrapped at blanks (a word wider than the cell
    // is split) into cells of `line_height`, one below the other; afterwards
    // the cursor is at the left margin under the last line.
    void multi_cell(double width, double line_height, std::string_view text,
                    std::string_view border = {}, Align align = Align::Left, bool fill = false);
    // To the left margin, `height` mm down.
    void ln(double height);
    // A black rectangle at (x, y) from the page's top left, in mm (the bars
    // of a barcode); the cursor stays where it is.
    void fill_rect(double x, double y, double width, double height);

    // The lines multi_cell would draw for `text` in a cell `width` mm wide
    // with the current font (UTF-8 in and out).
    std::vector<std::string> wrap_lines(double width, std::string_view text) const;
    // Width in mm of a UTF-8 text in the current font.
    double string_width(std::string_view utf8) const;

    double x() const { return x_; }
    double y() const { return y_; }
    void set_xy(double x, double y);
    int page_count() const { return page_count_; }
    double page_width() const { return page_w_; }
    double page_height() const { return page_h_; }

    // The finished document as bytes.
    std::string output();
    // Writes the document, replacing any file of that name. Throws
    // std::runtime_error naming the file and the reason.
    void save(const std::filesystem::path& path);

    // Inner padding between a cell's side and its text, in mm.
    static constexpr double CELL_MARGIN = 1.0;

  private:
    struct Doc;
    void check(const char* what) const;
    void require_page() const;
    double width_cp1252(const std::string& text) const;
    void draw_cell(double w, double h, const std::string& cp1252, std::string_view border,
                   Move move, Align align, bool fill);

    std::unique_ptr<Doc> doc_;
    double left_ = 10, top_ = 10, right_ = 10;
    bool auto_break_ = true;
    double bottom_ = 20;
    double page_w_ = 0, page_h_ = 0;
    double x_ = 0, y_ = 0;
    double last_h_ = 0;
    double font_size_ = 12;  // points
    int fill_r_ = 255, fill_g_ = 255, fill_b_ = 255;
    int page_count_ = 0;
};

// The heading of an A4 report: its title, the company and when it was made
// ("Generado el: {generado}"), centred, then a gap.
void report_heading(PdfLayout& pdf, std::string_view title, std::string_view empresa,
                    std::string_view generado);

}  // namespace pos
