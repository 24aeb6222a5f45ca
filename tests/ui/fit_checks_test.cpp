// The fit checks the 1366 x 768 tests rely on: each reports a text or a
// control that does not show whole, and stays quiet when it does.
#include <functional>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include "qt_support/fit_checks.h"

namespace pos::test {
namespace {

// Long enough to overflow the narrow label (80 pixels), the narrow drop-down (100) and the
// 200-pixel scroll area further down.
const QString LONG = QStringLiteral("Insumos de Panadería y Repostería Fina");

// One kind of widget per row. The name also becomes the end of the test's name, so it must be
// unique and hold just letters, digits and underscores.
struct CutCase {
    const char* name;
    // Puts one widget into the window.
    std::function<QWidget*(QWidget* window)> make;
    // Once it is shown (polished, in the style it is drawn with): narrow, too
    // small for its text, or wide enough.
    std::function<void(QWidget* w, bool narrow)> size;
};

// An unchecked cast: T must be the type that the same row's `make` returns.
template <class T>
T* as(QWidget* w) {
    return static_cast<T*>(w);
}

// Narrow sizes are fixed numbers or one line's height, while most roomy ones are worked out from
// the widget's own hint or font, because text widths depend on the font in use.
const CutCase CUT_CASES[] = {
    {"label", [](QWidget* w) { return new QLabel(LONG, w); },
     [](QWidget* w, bool narrow) { w->setFixedWidth(narrow ? 80 : w->sizeHint().width() + 4); }},
    {"wrapped_label",
     [](QWidget* w) {
         auto* l = new QLabel(LONG, w);
         l->setWordWrap(true);
         // The width stays at 120 in both runs and the height alone decides. `size` asks
         // heightForWidth for the same 120, so the two numbers must change together.
         l->setFixedWidth(120);
         return l;
     },
     [](QWidget* w, bool narrow) {
         w->setFixedHeight(narrow ? w->fontMetrics().height() : w->heightForWidth(120));
     }},
    {"button", [](QWidget* w) { return new QPushButton(QStringLiteral("📂 Recetas Guardadas"), w); },
     [](QWidget* w, bool narrow) { w->setFixedWidth(narrow ? 90 : w->sizeHint().width() + 4); }},
    {"tab_bar",
     [](QWidget* w) {
         auto* bar = new QTabBar(w);
         for (const char* t : {"Métodos de Pago", "Datos de Empresa", "Conexión Híbrida"})
             bar->addTab(QString::fromUtf8(t));
         return bar;
     },
     [](QWidget* w, bool narrow) { w->setFixedWidth(narrow ? 200 : w->sizeHint().width() + 4); }},
    {"entry_hint",
     [](QWidget* w) {
         auto* e = new QLineEdit(w);
         e->setPlaceholderText(QStringLiteral("Buscar categoría..."));
         return e;
     },
     [](QWidget* w, bool narrow) {
         // A line edit's size hint does not take its placeholder into account, so the roomy width
         // is measured from the hint text, plus 30 pixels for frame and margins.
         const QString hint = as<QLineEdit>(w)->placeholderText();
         w->setFixedWidth(narrow ? 70 : w->fontMetrics().horizontalAdvance(hint) + 30);
     }},
    {"drop_down",
     [](QWidget* w) {
         auto* c = new QComboBox(w);
         c->addItem(LONG);
         return c;
     },
     [](QWidget* w, bool narrow) { w->setFixedWidth(narrow ? 100 : w->sizeHint().width() + 8); }},
    {"table_cell",
     [](QWidget* w) {
         // The view does not own its model, so the window is made its parent and deletes it.
         auto* model = new QStandardItemModel(1, 1, w);
         model->setHorizontalHeaderLabels({QStringLiteral("Ticket")});
         model->setItem(0, 0, new QStandardItem(QStringLiteral("V-20250303140043")));
         auto* t = new QTableView(w);
         // Without wrapping, the column width alone decides whether the ticket number fits. The
         // header is a short word so that it is not reported too: the test wants exactly one
         // entry.
         t->setWordWrap(false);
         t->setModel(model);
         t->setFixedSize(400, 200);
         return t;
     },
     [](QWidget* w, bool narrow) { as<QTableView>(w)->setColumnWidth(0, narrow ? 100 : 240); }},
    {"wrapped_cell",
     [](QWidget* w) {
         auto* model = new QStandardItemModel(1, 1, w);
         model->setHorizontalHeaderLabels({QStringLiteral("Licor")});
         model->setItem(0, 0, new QStandardItem(QStringLiteral("Cerveza Pilsen 355ml")));
         auto* t = new QTableView(w);
         t->setModel(model);
         t->setFixedSize(400, 200);
         // Wrapping is left on here and the column is fixed at 110 pixels, so the row height
         // decides: one line is too low for the wrapped text, three are enough.
         t->setColumnWidth(0, 110);
         return t;
     },
     [](QWidget* w, bool narrow) {
         const int line = w->fontMetrics().lineSpacing();
         as<QTableView>(w)->setRowHeight(0, narrow ? line : 3 * line);
     }},
};

class FitChecks : public ::testing::TestWithParam<CutCase> {};

TEST_P(FitChecks, AWidgetTooSmallForItsTextIsReportedAndOneWideEnoughIsNot) {
    for (const bool narrow : {true, false}) {
        SCOPED_TRACE(narrow ? "narrow" : "wide enough");
        // Each run builds its own window, so nothing from the narrow run carries over.
        QWidget window;
        window.resize(600, 300);
        QWidget* w = GetParam().make(&window);
        w->setObjectName(QStringLiteral("probed"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        GetParam().size(w, narrow);
        // Lets pending resize and layout events run before anything is measured.
        QTest::qWait(0);
        const std::vector<std::string> cut = cut_texts(&window);
        if (narrow) {
            // An assertion, because front() below needs an entry to exist.
            ASSERT_EQ(cut.size(), 1u) << listed(cut);
            EXPECT_NE(cut.front().find("probed"), std::string::npos) << cut.front();
        } else {
            EXPECT_TRUE(cut.empty()) << listed(cut);
        }
    }
}

// GoogleTest finds this through the namespace of CutCase and prints the row's name in place of its
// raw bytes.
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Widgets, FitChecks, ::testing::ValuesIn(CUT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A form in a scroll area: a label cut sideways by a view that cannot scroll
// sideways is cut; a field below the fold is out of sight but not cut, and in
// sight once scrolled to.
TEST(FitChecksInAScrollArea, SidewaysIsACutDownwardsIsScrolling) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* area = new QScrollArea(&window);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFixedSize(200, 150);
    // The content is 400 x 600 in a view of 200 x 150, so it overflows both ways, but the sideways
    // scroll bar is switched off.
    auto* inner = new QWidget;
    inner->setFixedSize(400, 600);
    auto* wide = new QLabel(LONG, inner);
    wide->setObjectName(QStringLiteral("wide"));
    // Gives the label its full size, so that the view's edge cuts the text and not the label
    // itself.
    wide->adjustSize();
    auto* field = new QLineEdit(inner);
    field->setObjectName(QStringLiteral("below"));
    // At y 500 the field lies below the 150-pixel view, while x 10 to 160 fits its width, so
    // scrolling down is enough to show it.
    field->setGeometry(10, 500, 150, 30);
    area->setWidget(inner);
    layout->addWidget(area);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const std::vector<std::string> cut = cut_texts(&window);
    // One entry means that the field below the fold was not taken for a cut.
    ASSERT_EQ(cut.size(), 1u) << listed(cut);
    EXPECT_NE(cut.front().find("wide"), std::string::npos) << cut.front();
    EXPECT_NE(cut.front().find("cut off by its frame"), std::string::npos) << cut.front();

    std::vector<std::string> hidden = controls_out_of_sight(&window);
    ASSERT_EQ(hidden.size(), 1u) << listed(hidden);
    EXPECT_NE(hidden.front().find("below"), std::string::npos) << hidden.front();
    area->ensureWidgetVisible(field);
    hidden = controls_out_of_sight(&window);
    EXPECT_TRUE(hidden.empty()) << listed(hidden);
}

TEST(FitChecksOnTheScreen, AWindowPastTheScreensEdgeIsReported) {
    QWidget window;
    const QRect room = window.screen()->availableGeometry();
    window.setGeometry(room.x() + 10, room.y() + 10, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(lies_on_screen(&window));
    // The window is 200 high and now starts about 100 above the bottom of the usable area, so
    // roughly half of it hangs past the edge.
    window.move(room.x() + 10, room.bottom() - 100);
    EXPECT_FALSE(lies_on_screen(&window));
}

}  // namespace
}  // namespace pos::test
