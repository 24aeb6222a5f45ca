/*
 * Runs a small product list through check_labels, which splits it into printable labels and
 * written problems for the chosen symbology, then prints the accepted labels both ways. The A4
 * path writes a PDF that is read back as text and as pixels; the thermal path builds printer bytes
 * that are decoded into events. A fixed clock makes the PDF's file name predictable.
 */
#include "core/documents/label_sheet.h"

#include <gtest/gtest.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document_readers.h"
#include "support/fake_printer.h"
#include "support/test_database.h"
#include "support/test_files.h"

namespace pos {
namespace {

using Symbology = EscPosEncoder::Symbology;

// Three codes that part ways under EAN-13: 12 digits that gain a check digit, text that cannot be
// encoded, and 13 digits ending in the wrong one. Code 128 takes all three. For 759123456789 the
// weights 1, 3, 1, 3... sum to 126, so the check digit is 130 - 126 = 4.
std::vector<LabelData> shop_products() {
    const Rate tasa = *Rate::parse("36.5");
    return {{"Harina PAN", Money::from_cents(125), tasa, "759123456789"},
            {"Queso llanero", Money::from_cents(450), tasa, "ABC-1"},
            {"Café Fama", Money::from_cents(300), tasa, "7591234567890"}};
}

TEST(LabelSheetTest, CodesTheSymbologyCannotTakeGetAReasonAndNoLabel) {
    const LabelBatch ean = check_labels(shop_products(), Symbology::Ean13);
    ASSERT_EQ(ean.labels.size(), 1u);
    // The label holds the completed 13-digit code, not the 12 digits of the product.
    EXPECT_EQ(ean.labels[0].codigo, "7591234567894");
    EXPECT_EQ(ean.problems,
              (std::vector<std::string>{
                  "Queso llanero (ABC-1): un EAN-13 lleva 12 o 13 dígitos y nada más",
                  "Café Fama (7591234567890): el último dígito de un EAN-13 de 13 cifras debe "
                  "ser 4"}));
    const LabelBatch code128 = check_labels(shop_products(), Symbology::Code128);
    EXPECT_EQ(code128.labels.size(), 3u);
    EXPECT_TRUE(code128.problems.empty());
}

// Eight labels on a sheet of two rows and three columns: two pages, each
// label with its name, both prices, its code and bars under it.
TEST(LabelSheetTest, A4SheetReadsBackWithEveryLabel) {
    test::TempDir home;
    test::ScopedEnv env;
    env.set("USERPROFILE", home.path().string());
    const test::FixedClock clock;
    const LabelBatch batch = check_labels(shop_products(), Symbology::Code128);
    const auto file =
        write_label_sheet({batch.labels[0], batch.labels[1]}, 4, Symbology::Code128, {2, 3}, clock);
    EXPECT_EQ(file.filename(), "Etiquetas_20250303_140509.pdf");
    EXPECT_EQ(file.parent_path().filename(), "Etiquetas");
    const test::PdfDoc doc = test::read_pdf(file);
    ASSERT_TRUE(doc.loaded);
    ASSERT_EQ(doc.pages.size(), 2u);
    // The tolerance leaves room for a page size rounded to whole points: 595 pt is 209.9 mm.
    EXPECT_NEAR(doc.pages[0].width_mm, 210, 0.5);
    const std::string text = doc.joined();
    // Counts over the joined text of both pages, so 4 means one per copy wherever the page break
    // falls.
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Harina PAN"), 4u);
    EXPECT_EQ(count("Queso llanero"), 4u);
    EXPECT_EQ(count("$1.25"), 4u);
    EXPECT_EQ(count("45.63"), 4u);  // 1.25 x 36.5, half away from zero
    // 4.50 x 36.5 is exact, so no rounding is involved here.
    EXPECT_EQ(count("164.25"), 4u);
    EXPECT_EQ(count("ABC-1"), 4u);
    // The first label's bars: dark ink in the middle of its cell.
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(file.string()));
    std::unique_ptr<poppler::page> page(pdf->create_page(0));
    poppler::page_renderer renderer;
    // At 72 dpi a pixel is one PDF point, hence 72 / 25.4 pixels per millimetre below.
    const poppler::image img = renderer.render_page(page.get(), 72, 72);
    const double px_per_mm = 72 / 25.4;
    int dark = 0, seen = 0;
    // With 8 mm margins, two rows share 297 - 16 = 281 mm, 140.5 each; the first row's middle is
    // 78.25 mm down, pixel row 221.
    const int y = static_cast<int>((8 + 140.5 / 2) * px_per_mm);
    for (int x = static_cast<int>(20 * px_per_mm); x < static_cast<int>(60 * px_per_mm); ++x) {
        const auto* row = reinterpret_cast<const unsigned char*>(img.const_data()) +
                          static_cast<std::size_t>(y) * img.bytes_per_row();
        dark += row[x * 4] < 100;  // BGRA
        ++seen;
    }
    // The scan covers pixels 56 to 169, 114 in all, so between 23 and 113 must be dark.
    EXPECT_GT(dark, seen / 5) << "no bars under the first label";
    EXPECT_LT(dark, seen) << "a solid block, not bars";
}

TEST(LabelSheetTest, ThermalLabelsCarryTheBarcodeOfTheCode) {
    PrinterSettings s;
    s.width_mm = 58;
    const LabelBatch batch = check_labels(shop_products(), Symbology::Ean13);
    const auto events = test::decode_escpos(labels_job(batch.labels, 2, Symbology::Ean13, s));
    std::vector<std::string> bars;
    int cuts = 0;
    for (const auto& e : events) {
        if (e.kind == test::PrinterEvent::Kind::Barcode) bars.push_back(e.str());
        cuts += e.kind == test::PrinterEvent::Kind::Cut;
    }
    // Only the first product passes as EAN-13, so two copies give two equal barcodes, with one cut
    // per label.
    EXPECT_EQ(bars, (std::vector<std::string>{"barcode EAN-13 7591234567894",
                                              "barcode EAN-13 7591234567894"}));
    EXPECT_EQ(cuts, 2);
}

TEST(LabelSheetTest, LayoutOutOfRangeIsRefused) {
    const test::FixedClock clock;
    const LabelBatch batch = check_labels(shop_products(), Symbology::Code128);
    // Rows come first in the layout: this one has none, so no label could be placed.
    EXPECT_THROW(write_label_sheet(batch.labels, 1, Symbology::Code128, {0, 3}, clock),
                 std::runtime_error);
    EXPECT_THROW(write_label_sheet(batch.labels, 1, Symbology::Code128, {8, 21}, clock),
                 std::runtime_error);
}

}  // namespace
}  // namespace pos
