// Renders the shared widgets to PNG files so a person can compare them with
// the intended look. VELMORA_UI_RENDER_DIR keeps the files; otherwise they go
// to a temporary folder that is removed afterwards.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "ui/app_icon.h"
#include "ui/icon_renderer.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {
namespace {

// GoogleTest builds a new fixture for each test, so each one has its own temp_ folder, deleted
// with its contents when that test ends. Pictures written to the folder named by the environment
// stay.
class RenderTest : public ::testing::Test {
  protected:
    // Runs once, before the first test of the suite. It needs a live QApplication, since the table
    // style is applied to qApp.
    static void SetUpTestSuite() {
        Theme::register_fonts();
        Theme::apply_table_style(*qApp);
    }

    void SetUp() override {
        const QByteArray keep = qgetenv("VELMORA_UI_RENDER_DIR");
        // An empty variable counts as unset, because qgetenv returns an empty array in both cases.
        out_ = keep.isEmpty() ? temp_.path() : QString::fromLocal8Bit(keep);
        QDir().mkpath(out_);
    }

    // Shows the widget and writes a picture of it. A failed ASSERT leaves only this helper and not
    // the calling test, so the tests call it as their last step. The 500-byte floor catches a file
    // with next to nothing in it; it says nothing about the look.
    void save(QWidget* widget, const QString& name) {
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        // Handles layout and paint events still waiting after the window appears, so the grab
        // shows the settled state.
        QCoreApplication::processEvents();
        const QString path = out_ + QLatin1Char('/') + name + QStringLiteral(".png");
        ASSERT_TRUE(widget->grab().save(path)) << path.toStdString();
        EXPECT_GT(QFileInfo(path).size(), 500) << path.toStdString();
    }

    QTemporaryDir temp_;
    QString out_;
};

TEST_F(RenderTest, ButtonsEntriesAndCards) {
    QWidget page;
    page.setObjectName(QStringLiteral("page"));
    // The #page selector keeps the background on the page itself; a bare rule would also reach the
    // child widgets.
    page.setStyleSheet(QStringLiteral("QWidget#page { background: %1; }").arg(Theme::BG_PRIMARY));
    auto* layout = new QVBoxLayout(&page);
    auto* buttons = new QHBoxLayout;
    // The kind serves as both the style key and the caption, so each button in the picture names
    // its own style.
    for (const char* kind :
         {"primary", "accent", "success", "danger", "warning", "secondary", "outline"}) {
        auto* b = new QPushButton(QString::fromLatin1(kind));
        b->setStyleSheet(Theme::get_button_style(QString::fromLatin1(kind)));
        b->setFont(Theme::font(Theme::FONT_SIZE_NORMAL, true));
        buttons->addWidget(b);
    }
    // Adding the row to the page's layout gives its buttons the page as parent. The page is on the
    // stack and deletes them when the test ends.
    layout->addLayout(buttons);
    auto* entry = new QLineEdit;
    entry->setPlaceholderText(QStringLiteral("Buscar producto..."));
    Theme::apply_input_style(entry);
    layout->addWidget(entry);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Unidad"), QStringLiteral("Kilogramo")});
    Theme::apply_combo_style(combo);
    layout->addWidget(combo);
    auto* cards = new QHBoxLayout;
    auto* card = new QFrame;
    Theme::apply_card_style(card);
    auto* card_layout = new QVBoxLayout(card);
    card_layout->addWidget(new QLabel(QStringLiteral("Ventas de hoy")));
    auto* shadow = new QFrame;
    Theme::apply_shadow_card(shadow);
    auto* shadow_layout = new QVBoxLayout(shadow);
    shadow_layout->addWidget(new QLabel(QStringLiteral("Destacado")));
    cards->addWidget(card);
    cards->addWidget(shadow);
    layout->addLayout(cards);
    auto* header = new QWidget;
    auto* header_layout = new QHBoxLayout(header);
    header_layout->addWidget(new QLabel(QStringLiteral("Inventario"), header));
    Theme::apply_header_style(header);
    layout->addWidget(header);
    // A fixed size keeps pictures from different runs comparable.
    page.resize(820, 330);
    save(&page, QStringLiteral("styles"));
}

TEST_F(RenderTest, TableWithScrollBar) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    // A view does not own its model, so the page is made the parent that deletes it. Thirty rows
    // do not fit in a page 320 px high, which brings up the scroll bar.
    auto* model = new QStandardItemModel(30, 3, &page);
    model->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Nombre"), QStringLiteral("Precio")});
    for (int r = 0; r < 30; ++r) {
        // The number is padded to four digits: row 7 becomes "P-0007". The model takes ownership
        // of the items.
        model->setItem(r, 0,
                       new QStandardItem(QStringLiteral("P-%1").arg(r, 4, 10, QLatin1Char('0'))));
        model->setItem(r, 1, new QStandardItem(QStringLiteral("Harina PAN %1").arg(r)));
        model->setItem(r, 2, new QStandardItem(QStringLiteral("$ 1.50")));
    }
    auto* table = new QTableView;
    table->setModel(model);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(table);
    page.resize(500, 320);
    // Index 2 is the third row, "P-0002", near the top and so visible in the picture with its
    // selected look.
    table->selectRow(2);
    save(&page, QStringLiteral("table"));
}

TEST_F(RenderTest, ToastsEmptyStateAndScrollFrame) {
    QWidget window;
    window.setObjectName(QStringLiteral("page"));
    window.setStyleSheet(QStringLiteral("QWidget#page { background: %1; }").arg(Theme::BG_PRIMARY));
    IconRenderer renderer;
    auto* layout = new QHBoxLayout(&window);
    auto* left = new QFrame;
    // Attached before EmptyState is built beneath it, so a search up the parents can already find
    // the renderer.
    set_icon_factory(left, &renderer);
    auto* left_layout = new QVBoxLayout(left);
    left_layout->addWidget(new EmptyState(left));
    layout->addWidget(left, 1);
    auto* scroll = new NativeScrollableFrame(&window);
    // The rows go into the layout of scroll->inner, the content that scrolls, and not onto the
    // scroll frame itself.
    auto* rows = new QVBoxLayout(scroll->inner);
    for (int i = 0; i < 20; ++i) {
        auto* row = new QFrame;
        Theme::apply_card_style(row);
        auto* row_layout = new QHBoxLayout(row);
        row_layout->addWidget(new QLabel(QStringLiteral("Mesa %1").arg(i + 1)));
        rows->addWidget(row);
    }
    layout->addWidget(scroll, 1);
    window.resize(900, 500);
    // The window has its size and is visible before the toasts are made; the show() inside save()
    // then changes nothing.
    window.show();
    show_toast(&window, QStringLiteral("Producto guardado correctamente"),
               QStringLiteral("success"));
    auto* danger = new ToastNotification(&window, QStringLiteral("Stock insuficiente"),
                                         QStringLiteral("danger"));
    // The toasts are raised by 80, 160 and 240 px while the first stays put, so the four stand
    // apart in one picture.
    danger->move(danger->x(), danger->y() - 80);
    auto* warning = new ToastNotification(
        &window, QStringLiteral("Caja cerrada: ábrela antes de vender"), QStringLiteral("warning"));
    warning->move(warning->x(), warning->y() - 160);
    auto* info = show_toast(&window, QStringLiteral("Tasa actualizada"));
    info->move(info->x(), info->y() - 240);
    save(&window, QStringLiteral("widgets"));
}

TEST_F(RenderTest, ApplicationIcon) {
    const QIcon icon = app_icon();
    ASSERT_FALSE(icon.isNull());
    const QPixmap pixmap = icon.pixmap(128, 128);
    ASSERT_FALSE(pixmap.isNull());
    const QImage image = pixmap.toImage();
    // The mark's own colours: the PRIMARY square and the ACCENT receipt.
    bool primary = false, accent = false;
    // The comparison is exact, and smoothed edges blend their colours, so one unblended pixel of
    // each colour is enough. Each flag stays true once it is set.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            primary |= c == QColor(QLatin1String(Theme::PRIMARY));
            accent |= c == QColor(QLatin1String(Theme::ACCENT));
        }
    }
    EXPECT_TRUE(primary);
    EXPECT_TRUE(accent);
    // Written directly because save() takes a widget and this is a pixmap.
    ASSERT_TRUE(pixmap.save(out_ + QStringLiteral("/app_icon.png")));

    // A folder named by the environment wins, even when it holds no icon.
    QTemporaryDir empty;
    qputenv("VELMORA_ASSETS_DIR", empty.path().toLocal8Bit());
    EXPECT_EQ(assets_dir(), empty.path());
    EXPECT_TRUE(app_icon().isNull());
    qunsetenv("VELMORA_ASSETS_DIR");
    // The changed answer shows that assets_dir() follows the environment and does not keep the
    // earlier folder.
    EXPECT_NE(assets_dir(), empty.path());
}

}  // namespace
}  // namespace pos
