// Pictures of the client screens for a person to look at: written into
// $VELMORA_SCREENSHOT_DIR, else the test's temporary folder.
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "clients_fixture.h"
#include "ui/theme.h"

namespace pos::test {
namespace {

// Adds the sample clients itself and keeps no ids, since rows are picked by name or position.
// Apart from writing the pictures, the test fails on a missing widget, a blank picture or a file
// that cannot be saved.
class ClientScreenshots : public ClientsTest {
  protected:
    void SetUp() override {
        ClientsTest::SetUp();
        if (HasFatalFailure()) return;
        const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR");
        // An unset variable and an empty one both fall back to the temporary folder; the null test
        // has to come first.
        out_ = dir && *dir ? std::filesystem::path(dir) : home_ / "screenshots";
        std::filesystem::create_directories(out_);
        Theme::register_fonts();
        Theme::apply_table_style(*qApp);
        add_client("Ana Pérez", "V-12345678", "0412-1112233", 50);
        add_client("Bruno Díaz", "J-40123456-7", "0414-9998877", 1234.5);
        add_client("Carla Ruiz", "E-8765432", "0424-5556677", 0);
    }

    // Grabs the widget; the picture must hold more than one colour.
    void shoot(QWidget* w, const std::string& name) {
        ASSERT_NE(w, nullptr) << name;
        // Gives layout and painting 50 ms to settle before the grab.
        QTest::qWait(50);
        const QPixmap pixmap = w->grab();
        ASSERT_FALSE(pixmap.isNull()) << name;
        const QImage image = pixmap.toImage();
        const QRgb first = image.pixel(0, 0);
        bool varied = false;
        // Samples every seventh pixel in both directions and stops at the first that differs from
        // the corner. A 1100 by 700 image needs at most 158 * 100 reads.
        for (int y = 0; y < image.height() && !varied; y += 7)
            for (int x = 0; x < image.width() && !varied; x += 7)
                varied = image.pixel(x, y) != first;
        EXPECT_TRUE(varied) << name << " is blank";
        const auto file = out_ / ("clients-" + name + ".png");
        ASSERT_TRUE(pixmap.save(QString::fromStdString(file.string()))) << file;
    }

    std::filesystem::path out_;
};

TEST_F(ClientScreenshots, ScreenFormAndPicker) {
    ClientManager* m = open_management();
    click_row(m, row_of(m, "Bruno Díaz"));
    shoot(module_.get(), "screen");
    // Needs the row clicked above: without a selection the call returns null.
    QWidget* form = m->_open_client_form(true);
    shoot(form, "form");
    form->close();
    CreditSaleModal* p = open_picker();
    // Row 1 is Ana, right after Publico in row 0.
    click_row(p->manager(), 1);
    shoot(p, "picker");
}

}  // namespace
}  // namespace pos::test
