#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QTest>

#include "modules/pos/product_card_delegate.h"
#include "ui/theme.h"

namespace pos::test {
namespace {

// Card names at a width that holds "Aceite Vegetal 1L" but not the brand after it.
TEST(ProductCardNames, WrapOntoASecondLineBeforeEliding) {
    const QFont font = Theme::font(12, true);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("Aceite Vegetal 1L ")) + 2;
    const QString ellipsis(QChar(0x2026));
    struct Case {
        QString name;
        QStringList whole;  // the lines when nothing is elided
        int lines;
        bool elided;  // the last line ends with "…"
    };
    const std::vector<Case> cases = {
        {"Arroz", {"Arroz"}, 1, false},
        {"Aceite Vegetal 1L Del Llano", {"Aceite Vegetal 1L", "Del Llano"}, 2, false},
        {"Aceite Vegetal 1L Del Llano Extra Virgen Premium Importado", {}, 2, true},
        {"Superextraordinariamentelargoproducto", {}, 1, true},  // one word: nowhere to wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QStringList lines = ProductCardDelegate::name_lines(font, c.name, width);
        ASSERT_EQ(lines.size(), c.lines);
        if (!c.whole.isEmpty()) EXPECT_EQ(lines, c.whole);
        EXPECT_EQ(lines.back().endsWith(ellipsis), c.elided) << lines.back().toStdString();
        for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), width);
        if (c.lines == 2) EXPECT_TRUE(c.name.startsWith(lines.front()));
    }
}

}  // namespace
}  // namespace pos::test
