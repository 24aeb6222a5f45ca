/*
 * Checks PdfLayout by drawing small documents, saving them and reading the saved file back, so
 * that text, fonts and positions are judged from the PDF itself. Cursor moves and line wrapping
 * are also asked of the layout directly, without a save. The helpers that turn UTF-8 into CP1252,
 * cut it to a number of characters and raise it to upper case are tested first, on plain strings.
 * Tests that write files share a fixture with a temporary folder. Lengths are in millimetres, font
 * sizes in points.
 */
#include "core/documents/pdf_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "document_readers.h"
#include "support/test_files.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using Align = PdfLayout::Align;
using Move = PdfLayout::Move;

TEST(Utf8ToCp1252, SpanishLettersAndSignsBecomeTheirCodePageBytes) {
    struct Case {
        const char* utf8;
        std::string cp1252;
    };
    // The literal after \x93 is split in two because a hex escape takes in as many hex digits as
    // follow it: the c of "comillas" would otherwise join the escape. \xA1Hola needs no split,
    // since H is not a hex digit.
    const std::vector<Case> cases = {
        {"á é í ó ú", "\xE1 \xE9 \xED \xF3 \xFA"},
        {"Á É Í Ó Ú", "\xC1 \xC9 \xCD \xD3 \xDA"},
        {"ñÑüÜ", "\xF1\xD1\xFC\xDC"},
        {"¡Hola! ¿Qué?", "\xA1Hola! \xBFQu\xE9?"},
        {"€ 5,00", "\x80 5,00"},
        {"“comillas” – ‘sí’",
         "\x93"
         "comillas\x94 \x96 \x91s\xED\x92"},
        {"plain ASCII 123", "plain ASCII 123"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_to_cp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(Utf8ToCp1252, WhatTheCodePageLacksBecomesAQuestionMark) {
    struct Case {
        const char* what;
        std::string utf8;
        std::string cp1252;
    };
    // Bytes that decode to one character give one question mark, so the four-byte emoji becomes a
    // single "?". Bytes that do not decode are replaced one by one: the overlong pair C0 AF gives
    // two.
    const std::vector<Case> cases = {
        {"CJK character", "a中b", "a?b"},
        {"emoji (four bytes)", "x😀y", "x?y"},
        {"Cyrillic", "Жд", "??"},
        {"C1 control U+0081 (no CP1252 glyph)", "\xC2\x81", "?"},
        {"cut-off sequence at the end", "ab\xC3", "ab?"},
        {"stray continuation byte", "a\x80z", "a?z"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"control character", std::string("a\x01z"), "a?z"},
        {"tab becomes a blank", "a\tb", "a b"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_to_cp1252(c.utf8), c.cp1252) << c.what;
}

TEST(Utf8Text, PrefixCountsCharactersAndUpperKeepsAccents) {
    EXPECT_EQ(utf8_prefix("Ñoño café", 4), "Ñoño");
    // A limit past the end returns the whole text, and a limit of 0 returns an empty one.
    EXPECT_EQ(utf8_prefix("Café", 10), "Café");
    EXPECT_EQ(utf8_prefix("áéíóú", 0), "");
    // Nine of the eighteen characters kept are ñ, two bytes each, so the result is 27 bytes long.
    // A cut after 18 bytes would keep just 12 characters.
    EXPECT_EQ(utf8_prefix("añoñoñoñoñoñoñoñoñoñ", 18), "añoñoñoñoñoñoñoñoñ");

    struct Case {
        const char* in;
        const char* out;
    };
    // Two letters test the edges of the Latin-1 rule that upper case lies 0x20 below lower case. ÿ
    // has its capital Ÿ outside Latin-1, and ÷ sits among the small letters but is a sign:
    // subtracting 0x20 would turn it into ×.
    const std::vector<Case> cases = {
        {"mesa 4", "MESA 4"},
        {"terraza ñandú", "TERRAZA ÑANDÚ"},
        {"barra pequeña é ü ÿ", "BARRA PEQUEÑA É Ü Ÿ"},
        {"÷ 中", "÷ 中"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_upper(c.in), c.out) << c.in;
}

class PdfLayoutFile : public ::testing::Test {
  protected:
    fs::path file(const std::string& name) const { return dir_.path() / name; }
    // GoogleTest constructs a new fixture for each test, so each one works with its own dir_
    // object.
    test::TempDir dir_{"velmora-pdf"};
};

TEST_F(PdfLayoutFile, PageSizeInMillimetresCoreFontsAndAccentedText) {
    PdfLayout pdf;
    pdf.add_page(80, 200);
    pdf.set_font("B", 12);
    pdf.cell(0, 8, "CÓDIGO Ñandú", "", Move::NextLine, Align::Center);
    pdf.set_font("", 8);
    pdf.cell(0, 5, "Precio € 5 ¿sí?", "", Move::NextLine);
    pdf.set_font("I", 8);
    pdf.cell(0, 5, "¡Gracias por su compra!", "", Move::NextLine, Align::Center);
    pdf.save(file("a.pdf"));

    const auto doc = test::read_pdf(file("a.pdf"));
    ASSERT_TRUE(doc.loaded);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_NEAR(doc.pages[0].width_mm, 80, 0.05);
    EXPECT_NEAR(doc.pages[0].height_mm, 200, 0.05);
    EXPECT_TRUE(doc.has_line("CÓDIGO Ñandú")) << doc.joined();
    EXPECT_TRUE(doc.has_line("Precio € 5 ¿sí?")) << doc.joined();
    EXPECT_TRUE(doc.has_line("¡Gracias por su compra!")) << doc.joined();

    // A set drops repeats, so the comparison below does not depend on how often or in what order
    // the reader lists a font.
    std::set<std::string> names;
    for (const auto& f : doc.fonts) {
        names.insert(f.name);
        EXPECT_FALSE(f.embedded) << f.name;
    }
    // One name for each style set above: "B", "" and "I". Equality also rules out a further font
    // in the file.
    EXPECT_EQ(names, (std::set<std::string>{"Helvetica", "Helvetica-Bold", "Helvetica-Oblique"}));

    // The pointer is null when the word is not found, hence the ASSERT before it is read.
    const auto* bold = doc.word("CÓDIGO");
    ASSERT_NE(bold, nullptr);
    EXPECT_NEAR(bold->size_pt, 12, 0.01);
    EXPECT_NE(bold->font.find("Helvetica-Bold"), std::string::npos) << bold->font;
}

TEST_F(PdfLayoutFile, AlignmentPlacesTextInsideTheCell) {
    // A 50 mm cell starting at the 10 mm margin; text keeps 1 mm from the side.
    struct Case {
        Align align;
        double expected_left;    // < 0: not checked
        double expected_right;   // < 0: not checked
        double expected_centre;  // < 0: not checked
    };
    // The cell spans 10 to 60 mm. Left text starts at 10 + 1 = 11, right text ends at 60 - 1 = 59,
    // and centred text has its middle at 10 + 25 = 35.
    const std::vector<Case> cases = {
        {Align::Left, 11.0, -1, -1},
        {Align::Right, -1, 59.0, -1},
        {Align::Center, -1, -1, 35.0},
    };
    for (const auto& c : cases) {
        PdfLayout pdf;
        pdf.add_page(100, 50);
        pdf.set_font("", 10);
        // The width depends on the current font, so it is measured after set_font and then
        // compared with the width found in the saved file.
        const double w = pdf.string_width("WORD");
        pdf.cell(50, 6, "WORD", "1", Move::Right, c.align);
        pdf.save(file("align.pdf"));
        const auto doc = test::read_pdf(file("align.pdf"));
        const auto* word = doc.word("WORD");
        ASSERT_NE(word, nullptr);
        EXPECT_NEAR(word->right_mm - word->left_mm, w, 0.3);
        if (c.expected_left >= 0) {
            EXPECT_NEAR(word->left_mm, c.expected_left, 0.3);
        }
        if (c.expected_right >= 0) {
            EXPECT_NEAR(word->right_mm, c.expected_right, 0.3);
        }
        if (c.expected_centre >= 0) {
            EXPECT_NEAR((word->left_mm + word->right_mm) / 2, c.expected_centre, 0.3);
        }
    }
}

TEST_F(PdfLayoutFile, CellsMoveTheCursorAsAsked) {
    PdfLayout pdf;
    pdf.set_margins(10, 10, 10);
    pdf.add_page(100, 100);
    // Without a Move argument the cursor goes to the right edge of the cell: 10 + 20 = 30, with y
    // unchanged.
    pdf.cell(20, 5, "a");
    EXPECT_DOUBLE_EQ(pdf.x(), 30);
    EXPECT_DOUBLE_EQ(pdf.y(), 10);
    // This cell starts at x = 30, and Move::Below returns to that left edge, not to the margin,
    // one cell height further down: 10 + 5 = 15.
    pdf.cell(20, 5, "b", "", Move::Below);
    EXPECT_DOUBLE_EQ(pdf.x(), 30);
    EXPECT_DOUBLE_EQ(pdf.y(), 15);
    pdf.cell(0, 7, "rest of line", "", Move::NextLine);  // 0: up to the right margin
    EXPECT_DOUBLE_EQ(pdf.x(), 10);
    EXPECT_DOUBLE_EQ(pdf.y(), 22);
    pdf.ln(4);
    EXPECT_DOUBLE_EQ(pdf.y(), 26);
}

TEST_F(PdfLayoutFile, AutomaticPageBreakContinuesOnPagesOfTheSameSize) {
    struct Case {
        bool auto_break;
        std::size_t pages;
    };
    // 50 mm page, 10 mm top, 5 mm bottom: seven 5 mm rows fit on one page.
    for (const auto& c : std::vector<Case>{{true, 2}, {false, 1}}) {
        PdfLayout pdf;
        pdf.set_margins(10, 10, 10);
        pdf.set_auto_page_break(c.auto_break, 5);
        pdf.add_page(80, 50);
        pdf.set_font("", 8);
        // Rows 1 to 7 fill the first page from 10 to 45 mm; row 8 would end at 50, inside the
        // bottom margin, so it opens page two.
        for (int i = 1; i <= 10; ++i)
            pdf.cell(0, 5, "fila " + std::to_string(i), "", Move::NextLine);
        EXPECT_EQ(pdf.page_count(), static_cast<int>(c.pages));
        pdf.save(file("break.pdf"));
        const auto doc = test::read_pdf(file("break.pdf"));
        ASSERT_EQ(doc.pages.size(), c.pages);
        // Without breaks, rows 9 and 10 start at 50 and 55 mm, beyond the page, so the text is not
        // compared and the page count is enough.
        if (!c.auto_break) continue;
        for (const auto& p : doc.pages) {
            EXPECT_NEAR(p.width_mm, 80, 0.05);
            EXPECT_NEAR(p.height_mm, 50, 0.05);
        }
        EXPECT_EQ(doc.pages[0].lines.size(), 7u);
        EXPECT_EQ(doc.pages[0].lines.back(), "fila 7");
        EXPECT_EQ(doc.pages[1].lines, (std::vector<std::string>{"fila 8", "fila 9", "fila 10"}));
        // The first row of the new page starts at the top margin.
        const auto* first = doc.word("8");
        ASSERT_NE(first, nullptr);
        // A 5 mm row that starts at the 10 mm margin ends at 15, so its text must begin above
        // that.
        EXPECT_LT(first->top_mm, 15);
    }
}

TEST_F(PdfLayoutFile, MultiCellWrapsAtBlanksSplitsLongWordsAndKeepsLineBreaks) {
    PdfLayout pdf;
    pdf.add_page(80, 200);
    pdf.set_font("", 10);
    struct Case {
        const char* what;
        std::string text;
        double width;
    };
    const std::vector<Case> cases = {
        {"words", "uno dos tres cuatro cinco seis siete ocho nueve diez", 30},
        {"a word wider than the cell", "Supercalifragilisticoespialidoso y más", 25},
        {"explicit breaks", "primera\nsegunda línea\n\ncuarta", 60},
        {"accents measured in CP1252", "ÁÉÍÓÚ ñññññ ¿¡ ÁÉÍÓÚ ñññññ ¿¡ ÁÉÍÓÚ", 28},
    };
    for (const auto& c : cases) {
        const auto lines = pdf.wrap_lines(c.width, c.text);
        ASSERT_FALSE(lines.empty()) << c.what;
        std::string rejoined;
        for (const auto& l : lines) {
            // A line may use the cell width less one margin on each side; 1e-9 absorbs
            // floating-point error in the sum of widths.
            EXPECT_LE(pdf.string_width(l), c.width - 2 * PdfLayout::CELL_MARGIN + 1e-9)
                << c.what << ": '" << l << "'";
        }
        // Nothing is lost or invented: the characters other than blanks and
        // breaks come back in order.
        std::string in, out;
        // Comparing bytes is enough for accented text, because a blank or a line break never
        // occurs inside a multi-byte UTF-8 character.
        for (char ch : c.text)
            if (ch != ' ' && ch != '\n') in += ch;
        // Line breaks are not filtered here, so one left inside a wrapped line would make the
        // comparison fail.
        for (const auto& l : lines)
            for (char ch : l)
                if (ch != ' ') out += ch;
        EXPECT_EQ(out, in) << c.what;
    }
    // The two breaks in a row must yield an empty line, not be merged into one.
    EXPECT_EQ(pdf.wrap_lines(60, "primera\nsegunda línea\n\ncuarta"),
              (std::vector<std::string>{"primera", "segunda línea", "", "cuarta"}));
    EXPECT_GT(pdf.wrap_lines(30, cases[0].text).size(), 2u);

    // Drawn, the lines come out one below the other and the cursor ends at
    // the left margin under the last one.
    PdfLayout drawn;
    drawn.add_page(80, 200);
    drawn.set_font("", 10);
    const double y0 = drawn.y();
    const auto expected = drawn.wrap_lines(30, cases[0].text);
    drawn.multi_cell(30, 5, cases[0].text, "1");
    // Each wrapped line takes one row of 5 mm, so the height follows from the number of lines
    // wrap_lines gives for the same width and font.
    EXPECT_DOUBLE_EQ(drawn.y(), y0 + 5.0 * static_cast<double>(expected.size()));
    EXPECT_DOUBLE_EQ(drawn.x(), 10);
    drawn.save(file("multi.pdf"));
    const auto doc = test::read_pdf(file("multi.pdf"));
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0].lines, expected);
}

TEST_F(PdfLayoutFile, FailuresAreReportedNotIgnored) {
    PdfLayout pdf;
    EXPECT_THROW(pdf.set_font("X", 10), std::invalid_argument);
    EXPECT_THROW(pdf.cell(10, 5, "no page yet"), std::logic_error);
    pdf.add_page(80, 100);
    pdf.cell(10, 5, "x");
    const fs::path missing = dir_.path() / "no" / "such" / "folder" / "x.pdf";
    // EXPECT_THROW would check the type alone; catching the exception here lets the test also
    // require the path in its message.
    try {
        pdf.save(missing);
        ADD_FAILURE() << "saving into a missing folder succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(PdfLayoutFile, SavingReplacesAnEarlierFile) {
    {
        // The inner block closes the stream, so the old content is on disk before save runs.
        std::ofstream old(file("r.pdf"));
        old << std::string(100000, 'x');
    }
    PdfLayout pdf;
    pdf.add_page(80, 100);
    pdf.cell(0, 5, "nuevo");
    pdf.save(file("r.pdf"));
    // Writing over the start of the old file without truncating it would leave its size at 100000
    // bytes.
    EXPECT_LT(fs::file_size(file("r.pdf")), 100000u);
    EXPECT_TRUE(test::read_pdf(file("r.pdf")).has_line("nuevo"));
}

}  // namespace
}  // namespace pos
