// The driver kit the screen tests click and type with: it acts only where a
// person could, and says so when it cannot.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "qt_support/screen_driver.h"
#include "support/test_files.h"

namespace pos::test {
namespace {

// The driver's functions run against a small window that is really on show, and the tests check
// both what they do and what they say when they refuse. The window holds a button whose clicks are
// counted and an entry that starts with the text "viejo". A refusal is a nonfatal test failure,
// which EXPECT_NONFATAL_FAILURE catches, so a test can go on to check that nothing was changed.
// The file listing test uses only a temporary folder.
class ScreenDriver : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window_);
        button_ = new QPushButton(QStringLiteral("Guardar"), &window_);
        button_->setObjectName(QStringLiteral("btn_guardar"));
        layout->addWidget(button_);
        entry_ = new QLineEdit(QStringLiteral("viejo"), &window_);
        entry_->setObjectName(QStringLiteral("entry_nombre"));
        layout->addWidget(entry_);
        QObject::connect(button_, &QPushButton::clicked, [this] { ++clicks_; });
        window_.show();
        // A fatal failure here keeps the test body from running, so no test clicks in a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // Owns both controls, so the plain pointers below stay valid for the whole test.
    QWidget window_;
    QPushButton* button_ = nullptr;
    QLineEdit* entry_ = nullptr;
    int clicks_ = 0;
};

TEST_F(ScreenDriver, ClicksWhatAPersonCouldClickAndRefusesTheRest) {
    click(&window_, "btn_guardar");
    EXPECT_EQ(clicks_, 1);

    button_->setEnabled(false);
    // The macro wants exactly one failure containing this text, so click() has to stop at the
    // first reason it finds.
    EXPECT_NONFATAL_FAILURE(click(&window_, "btn_guardar"),
                            "cannot click btn_guardar: it is disabled");
    // Enabled again before it is hidden, so that being hidden is the only reason left to refuse.
    button_->setEnabled(true);
    button_->hide();
    EXPECT_NONFATAL_FAILURE(click(&window_, "btn_guardar"),
                            "cannot click btn_guardar: it is not on show");
    EXPECT_NONFATAL_FAILURE(click(&window_, "btn_borrar"), "no QWidget named btn_borrar");
    EXPECT_NONFATAL_FAILURE(click(nullptr, "btn_guardar"), "no window to look in for btn_guardar");
    EXPECT_EQ(clicks_, 1) << "nothing refused was clicked";
}

TEST_F(ScreenDriver, RetypesAnEntryKeyByKeyOnlyWhenItTakesKeys) {
    // The old text has to go first: keys merely added would leave "viejo" in the entry. The
    // accented letters have to arrive unchanged.
    retype(&window_, "entry_nombre", QStringLiteral("Ñandú 2"));
    EXPECT_EQ(entry_->text(), QStringLiteral("Ñandú 2"));
    // With nothing to type, the old text is still removed.
    retype(&window_, "entry_nombre", QString());
    EXPECT_EQ(entry_->text(), QString());

    entry_->setEnabled(false);
    EXPECT_NONFATAL_FAILURE(retype(&window_, "entry_nombre", "x"),
                            "cannot type into entry_nombre: it is disabled");
    // The name exists but belongs to a button; the lookup goes by type as well as name.
    EXPECT_NONFATAL_FAILURE(retype(&window_, "btn_guardar", "x"), "no QLineEdit named btn_guardar");
    EXPECT_EQ(entry_->text(), QString());
}

TEST_F(ScreenDriver, ReadsTheTextOfEachKindOfControl) {
    // Added after the window was shown and never shown themselves, so the label and the drop-down
    // prove that text_of() also reads controls that are not on show.
    auto* label = new QLabel(QStringLiteral("Total"), &window_);
    label->setObjectName(QStringLiteral("lbl_total"));
    auto* combo = new QComboBox(&window_);
    combo->setObjectName(QStringLiteral("combo_unidad"));
    combo->addItems({QStringLiteral("Unidad"), QStringLiteral("Kilogramo")});
    // The second choice, so that an answer taken from the first item would be noticed.
    combo->setCurrentIndex(1);
    EXPECT_EQ(text_of(&window_, "lbl_total"), QStringLiteral("Total"));
    EXPECT_EQ(text_of(&window_, "btn_guardar"), QStringLiteral("Guardar"));
    EXPECT_EQ(text_of(&window_, "entry_nombre"), QStringLiteral("viejo"));
    EXPECT_EQ(text_of(&window_, "combo_unidad"), QStringLiteral("Kilogramo"));

    (new QWidget(&window_))->setObjectName(QStringLiteral("panel"));
    EXPECT_NONFATAL_FAILURE(text_of(&window_, "panel"), "panel shows no text to read");
    EXPECT_NONFATAL_FAILURE(text_of(&window_, "lbl_nada"), "no QWidget named lbl_nada");
}

TEST(FilesIn, ListsAFolderInOrderAndAMissingOneAsEmpty) {
    TempDir dir;
    // Written out of order, so a sorted list cannot come from the order of creation. Each stream
    // closes at the end of its statement, before the folder is read.
    for (const char* name : {"b.pdf", "a.pdf", "c.xlsx"}) std::ofstream(dir.path() / name) << "x";
    EXPECT_EQ(files_in(dir.path()),
              (std::vector<std::filesystem::path>{dir.path() / "a.pdf", dir.path() / "b.pdf",
                                                  dir.path() / "c.xlsx"}));
    EXPECT_TRUE(files_in(dir.path() / "no_existe").empty());
}

}  // namespace
}  // namespace pos::test
