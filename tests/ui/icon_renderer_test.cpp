/*
 * Checks that icon names become pixmaps of the asked size and colour, and that a widget can find
 * the renderer set on it or on an ancestor. The drawing tests hand the pixmap to a pixel counter,
 * so they judge the picture and not just its size. A renderer keeps the size and colour of its
 * latest get_icon call, and a later render call draws with them. One test changes an environment
 * variable for the whole process and puts it back before the assertions on its results.
 */
#include "ui/icon_renderer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>

#include "ui/theme.h"

namespace pos {
namespace {

// A pixel of the wanted colour that is partly transparent (alpha 96 to 254) is counted in neither
// field, so the two need not add up to the drawn area.
struct Coverage {
    int opaque = 0;      // pixels drawn fully in the wanted colour
    int off_colour = 0;  // clearly drawn pixels of another colour
};

// Compares each channel with a tolerance of 8: for #123456, whose red is 18, a red of 26 still
// matches and 27 makes the pixel off_colour.
Coverage coverage(const QPixmap& pixmap, const QColor& colour) {
    Coverage c;
    // ARGB32 holds colours not multiplied by alpha, so a half-transparent pixel can be compared
    // directly with the wanted colour.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // Faint edge pixels lose their colour to premultiplied rounding.
            if (p.alpha() < 96) continue;
            const bool same = std::abs(p.red() - colour.red()) <= 8 &&
                              std::abs(p.green() - colour.green()) <= 8 &&
                              std::abs(p.blue() - colour.blue()) <= 8;
            if (!same)
                ++c.off_colour;
            else if (p.alpha() == 255)
                ++c.opaque;
        }
    }
    return c;
}

TEST(IconRenderer, DrawsKnownIconsAtTheSizeAndColourAsked) {
    struct Case {
        const char* name;
        int size;
        const char* colour;
    };
    const Case cases[] = {
        {"house", 32, Theme::DANGER},
        {"shopping-cart", 20, "#ffffff"},
        {"search-slash", 64, Theme::TEXT_MUTED},
        {"refresh-cw", 18, Theme::PRIMARY},
    };
    IconRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor colour(QLatin1String(c.colour));
        const QPixmap icon = renderer.get_icon(QString::fromLatin1(c.name), c.size, colour);
        ASSERT_FALSE(icon.isNull());
        // The device-independent size is compared because on a scaled screen the pixmap may hold
        // more real pixels than the size asked for.
        EXPECT_EQ(icon.deviceIndependentSize().toSize(), QSize(c.size, c.size));
        const Coverage cov = coverage(icon, colour);
        EXPECT_GT(cov.opaque, 0) << "no pixel in " << c.colour;
        // A single stroke left in another colour fails here, even when the rest of the icon gives
        // opaque pixels.
        EXPECT_EQ(cov.off_colour, 0) << "currentColor not replaced everywhere";
    }
}

TEST(IconRenderer, UnknownOrMalformedNamesGiveNoImage) {
    IconRenderer renderer(24, Qt::white);
    // "house" is a real icon, so its variants show that a change of case, a path, an extension or
    // a leading dash is not quietly accepted.
    for (const char* name : {"no-such-icon-velmora", "", "House", "../icons/house", "house.svg",
                             "shopping cart", "-house"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(renderer.render(QString::fromLatin1(name)).isNull());
    }
    // The name is valid here, so only the zero size can be the cause of the null pixmap.
    renderer.set_size(0);
    EXPECT_TRUE(renderer.render(QStringLiteral("house")).isNull());
}

TEST(IconRenderer, EachCallLeavesItsSizeAndColourForTheNext) {
    IconRenderer shared;  // as the shell, login screen and sidebar share one
    EXPECT_EQ(shared.size(), 24);
    EXPECT_EQ(shared.color(), QColor(Qt::white));

    // The pixmap is dropped on purpose: only the size and colour left behind in the renderer
    // matter.
    shared.get_icon(QStringLiteral("user"), 18, QColor(QLatin1String(Theme::SUCCESS)));
    EXPECT_EQ(shared.size(), 18);
    EXPECT_EQ(shared.color(), QColor(QLatin1String(Theme::SUCCESS)));

    const QPixmap next = shared.render(QStringLiteral("eye"));
    ASSERT_FALSE(next.isNull());
    EXPECT_EQ(next.deviceIndependentSize().toSize(), QSize(18, 18));
    EXPECT_GT(coverage(next, QColor(QLatin1String(Theme::SUCCESS))).opaque, 0);

    // The defaults of get_icon (20, white) apply when not given.
    shared.get_icon(QStringLiteral("eye"));
    EXPECT_EQ(shared.size(), 20);
    EXPECT_EQ(shared.color(), QColor(Qt::white));
}

TEST(IconRenderer, IconFolderFromTheEnvironmentWins) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile probe(dir.filePath(QStringLiteral("velmora-probe.svg")));
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    // The rectangle covers the whole viewBox, so at size 10 it fills 10 x 10 = 100 pixels, the
    // count expected below.
    probe.write(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
                R"(<rect width="24" height="24" fill="currentColor"/></svg>)");
    // Closing flushes the SVG to disk before the renderer reads it.
    probe.close();

    const QByteArray before = qgetenv("VELMORA_ICONS_DIR");
    qputenv("VELMORA_ICONS_DIR", dir.path().toLocal8Bit());
    EXPECT_EQ(IconRenderer::icons_dir(), dir.path());
    IconRenderer renderer;
    const QPixmap icon =
        renderer.get_icon(QStringLiteral("velmora-probe"), 10, QColor(QLatin1String("#123456")));
    // Restored before the next ASSERT, which would leave the test at once and let the temporary
    // folder leak into later tests.
    if (before.isEmpty())
        qunsetenv("VELMORA_ICONS_DIR");
    else
        qputenv("VELMORA_ICONS_DIR", before);

    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(coverage(icon, QColor(QLatin1String("#123456"))).opaque, 100);
    // A different answer after the restore shows that icons_dir() does not hold on to the folder
    // it returned first.
    EXPECT_NE(IconRenderer::icons_dir(), dir.path());
    EXPECT_TRUE(QFile::exists(IconRenderer::icons_dir() + QStringLiteral("/house.svg")));
}

TEST(IconFactory, FoundOnTheWidgetItselfOrUpTheChainWhenAsked) {
    IconRenderer renderer;
    QWidget shell;
    // The renderer is declared before the shell and so outlives it. Only the shell gets it; frame
    // and inner can reach it through their parents alone.
    set_icon_factory(&shell, &renderer);
    auto* frame = new QFrame(&shell);
    auto* inner = new QWidget(frame);

    struct Case {
        const char* what;
        const QWidget* widget;
        bool walk_up;
        IconRenderer* expected;
    };
    const Case cases[] = {
        {"owner", &shell, false, &renderer},    {"owner, walking", &shell, true, &renderer},
        {"plain child", frame, false, nullptr}, {"grandchild, walking", inner, true, &renderer},
        {"no widget", nullptr, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(find_icon_factory(c.widget, c.walk_up), c.expected);
    }

    QWidget stranger;
    EXPECT_EQ(find_icon_factory(&stranger, true), nullptr);
    // Setting a null renderer clears the entry, so the same walk from inner now finds nothing.
    set_icon_factory(&shell, nullptr);
    EXPECT_EQ(find_icon_factory(inner, true), nullptr);
}

}  // namespace
}  // namespace pos
