/*
 * Draws the tabs and controls of the settings screen and compares single pixels with the theme's
 * colours. Each sample is a point in the widget's own coordinates, chosen to fall on a fill or a
 * frame and not on text. The pointer is kept in a corner, since a hovered control may be drawn in
 * another colour.
 */
#include <string>
#include <vector>

#include <QPushButton>
#include <QTabBar>

#include "config_fixture.h"
#include "qt_support/colour_checks.h"
#include "ui/toggle_switch.h"

namespace pos::test {
namespace {

class ConfigLooksTest : public ConfigScreenTest {
  protected:
    // The colour at `at` of the widget as it draws itself (also when it lies
    // below the visible part of a scrolling tab).
    static QColor pixel(QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at); }
};

TEST_F(ConfigLooksTest, TabsAndTheSettingsControlsWearTheirThemeColours) {
    // Set before the screen is built, so this switch is drawn as on from the start, while
    // mod_panaderia gives the off state.
    ASSERT_TRUE(db().update_config("mod_licoreria", 1).ok);
    build();
    QTest::mouseMove(screen, QPoint(1, 1));  // nothing hovered

    QTabBar* bar = screen->tabs()->tabBar();
    struct TabCase {
        int index;
        const char* fill;
    };
    // No tab has been opened yet, so METODOS is in front and EMPRESA is not. The sample lies 4
    // pixels inside the left edge at half height, clear of the caption.
    for (const TabCase& c :
         {TabCase{METODOS, Theme::PRIMARY}, TabCase{EMPRESA, Theme::BG_ACCENT}}) {
        const QRect r = bar->tabRect(c.index);
        EXPECT_TRUE(colour_is(pixel(bar, QPoint(r.left() + 4, r.center().y())), c.fill)) << c.index;
    }

    struct Case {
        ConfigTab tab;
        const char* name;
        QPoint at;  // in the widget's own coordinates
        const char* colour;
    };
    const std::vector<Case> cases = {
        {MODULOS, "switch_mod_licoreria", {6, 11}, Theme::SUCCESS},         // on
        {MODULOS, "switch_mod_panaderia", {38, 11}, Theme::BORDER_STRONG},  // off
        {RED, "card_zona_peligro", {0, 30}, Theme::DANGER},                 // the frame
        {RED, "card_zona_peligro", {30, 8}, Theme::BG_SECONDARY},
        {RED, "btn_seleccionar_carpeta", {0, 20}, Theme::BORDER},
        {RED, "btn_borrar_datos", {8, 22}, Theme::DANGER},
        {HIBRIDA, "card_formulario_remoto", {20, 8}, Theme::BG_ACCENT},
        {HIBRIDA, "btn_probar_conexion", {6, 22}, Theme::INFO},
        {HIBRIDA, "btn_migrar", {6, 22}, Theme::DANGER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_tab(c.tab);
        // Opening a tab clicks on the tab bar, so the pointer is sent back to the corner before
        // each sample.
        QTest::mouseMove(screen, QPoint(1, 1));
        QTest::qWait(0);
        auto* w = find<QWidget>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(colour_is(pixel(w, c.at), c.colour));
    }
}

}  // namespace
}  // namespace pos::test
