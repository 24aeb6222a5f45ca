#include "core/documents/escpos_encoder.h"

#include <gtest/gtest.h>
#include <qrencode.h>

#include <memory>
#include <string>
#include <vector>

#include "core/documents/barcode_rules.h"
#include "core/documents/code_page_858.h"
#include "core/documents/qr_raster.h"
#include "support/fake_printer.h"

namespace pos {
namespace {

using test::decode_escpos;
using test::event_strings;
using Symbology = EscPosEncoder::Symbology;

std::string hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

// Every letter of a Spanish ticket lands on the byte the printer's PC858
// font draws it at, read back by the fake printer's own table.
TEST(EscPosEncoderTest, SpanishLettersReadBackThroughTheCodePage) {
    const std::string spanish = "á é í ó ú ü ñ Ñ Á É Í Ó Ú ¿ ¡ € °";
    const auto events = decode_escpos(EscPosEncoder().init().line(spanish).take());
    EXPECT_EQ(event_strings(events),
              (std::vector<std::string>{"init", "codepage 19", "L|" + spanish}));
    // The bytes themselves, for the letters a wrong table most often moves.
    EXPECT_EQ(hex(utf8_to_pc858("ñÑ¿¡€")), "A4 A5 A8 AD D5 ");
    EXPECT_EQ(hex(utf8_to_pc858("áéíóú")), "A0 82 A1 A2 A3 ");
}

TEST(EscPosEncoderTest, WhatPc858LacksPrintsAsAQuestionMark) {
    // An emoji, a control character, a broken sequence and a cut one (each
    // of its bytes a mark).
    EXPECT_EQ(utf8_to_pc858("Té 🍵\t\xC3(x\xE2\x82"),
              "T\x82 ??"
              "?(x??");
    EXPECT_EQ(utf8_length("Ñandú €"), 7u);
}

TEST(EscPosEncoderTest, CommandsDecodeToTheirEvents) {
    EscPosEncoder e;
    e.init().align(EscPosEncoder::Align::Center).bold(true).double_size(true).line("TÍTULO");
    e.double_size(false).bold(false).align(EscPosEncoder::Align::Right).line("derecha");
    e.feed(2).pulse(5, 100, 300).cut(EscPosEncoder::Cut::Full).cut(EscPosEncoder::Cut::Partial);
    e.status_request(4);
    EXPECT_EQ(event_strings(decode_escpos(e.take())),
              (std::vector<std::string>{"init", "codepage 19", "C*2|TÍTULO", "R|derecha", "feed 2",
                                        "pulse pin 5 on 100 off 300", "cut full", "cut partial",
                                        "status 4"}));
}

TEST(EscPosEncoderTest, DrawerPulseBytes) {
    // Pin 2, 50 ms on and 500 ms off: the common 1B 70 00 19 FA.
    EXPECT_EQ(hex(EscPosEncoder().pulse(2, 50, 500).take()), "1B 70 00 19 FA ");
    EXPECT_EQ(hex(EscPosEncoder().pulse(5, 1000, 0).take()), "1B 70 01 FF 01 ");
    EXPECT_THROW(EscPosEncoder().pulse(3, 50, 500), std::invalid_argument);
}

TEST(EscPosEncoderTest, BarcodesAndQrCarryTheirData) {
    EscPosEncoder e;
    e.barcode(Symbology::Ean13, "7591234567894").barcode(Symbology::Code128, "AB-12");
    e.qr("V-20250303140509");
    EXPECT_EQ(event_strings(decode_escpos(e.take())),
              (std::vector<std::string>{"barcode EAN-13 7591234567894", "barcode Code 128 AB-12",
                                        "qr V-20250303140509"}));
}

// The raster fallback is the very QR symbol: each module a square of dots,
// inside a quiet zone of four modules.
TEST(EscPosEncoderTest, RasterQrIsTheSymbolsModules) {
    const std::string data = "V-20250303140509";
    const int scale = 6;
    const auto events = decode_escpos(EscPosEncoder().raster(qr_bitmap(data, scale)).take());
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].kind, test::PrinterEvent::Kind::Raster);
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(data.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
    ASSERT_TRUE(code);
    const int side = (code->width + 8) * scale;
    EXPECT_EQ(events[0].b, side);
    EXPECT_GE(events[0].a, side);  // rows padded to whole bytes
    const int stride = events[0].a;
    int dark = 0;
    for (int my = 0; my < code->width; ++my)
        for (int mx = 0; mx < code->width; ++mx) {
            const bool want = code->data[my * code->width + mx] & 1;
            // The centre dot of each module.
            const int x = (mx + 4) * scale + scale / 2;
            const int y = (my + 4) * scale + scale / 2;
            ASSERT_EQ(events[0].dots[static_cast<std::size_t>(y * stride + x)], want)
                << "module " << mx << "," << my;
            dark += want;
        }
    EXPECT_GT(dark, 0);
    // The quiet zone is white.
    for (int x = 0; x < side; ++x) EXPECT_FALSE(events[0].dots[static_cast<std::size_t>(x)]);
}

struct CodeCase {
    Symbology symbology;
    std::string code;
    bool valid;
    std::string printed;  // when valid
};

TEST(BarcodeRulesTest, CodesForEachSymbology) {
    const std::vector<CodeCase> cases = {
        {Symbology::Ean13, "7591234567894", true, "7591234567894"},
        {Symbology::Ean13, "759123456789", true, "7591234567894"},  // check digit added
        {Symbology::Ean13, "7591234567890", false, ""},             // wrong check digit
        {Symbology::Ean13, "75912345678", false, ""},               // 11 digits
        {Symbology::Ean13, "75912345678A", false, ""},
        {Symbology::Ean13, "", false, ""},
        {Symbology::Code128, "HARINA-1kg", true, "HARINA-1kg"},
        {Symbology::Code128, "", false, ""},
        {Symbology::Code128, "AÑO", false, ""},  // not in code set B
        {Symbology::Code128, std::string(41, 'A'), false, ""},
    };
    for (const auto& c : cases) {
        const auto problem = barcode_problem(c.symbology, c.code);
        EXPECT_EQ(!problem.has_value(), c.valid) << c.code;
        if (c.valid) {
            EXPECT_EQ(printable_code(c.symbology, c.code), c.printed);
        } else {
            ASSERT_TRUE(problem);
            EXPECT_FALSE(problem->empty());
        }
    }
    EXPECT_EQ(*barcode_problem(Symbology::Ean13, "7591234567890"),
              "el último dígito de un EAN-13 de 13 cifras debe ser 4");
}

}  // namespace
}  // namespace pos
