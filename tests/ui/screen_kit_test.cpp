// The screen kit's waiting verb, focus helper and modal shape.
#include "ui/screen_kit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "ui/background_wait.h"
#include "ui/modal_dialog.h"

namespace pos {
namespace {

// These tests need a live event loop. run_then() does its work on another thread and hands the
// outcome back on the GUI thread, so a test has to let events run, with qWaitFor() or qWait(),
// before it can see the answer. Focus and the deletion of a closed dialog also arrive through
// events and are waited for in the same way. The wrapping test is plain calculation, with its
// widths measured in the application's font.
TEST(RunThen, TheAnswerComesBackOnTheGuiThreadWithTheValueOrTheError) {
    QWidget owner;
    // Empty until the answer arrives, so the wait can tell "not yet" from an answer that carries
    // an error.
    std::optional<Outcome<int>> got;
    bool on_gui_thread = false;
    run_then<int>(
        &owner, [] { return 42; },
        [&](const Outcome<int>& o) {
            got = o;
            on_gui_thread = QThread::currentThread() == qApp->thread();
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 5000));
    EXPECT_TRUE(on_gui_thread);
    ASSERT_TRUE(got->value.has_value());
    EXPECT_EQ(*got->value, 42);
    EXPECT_TRUE(got->error.empty());

    // Emptied again, or the second wait would end at once on the first answer.
    got.reset();
    // The return type is written out because a lambda that only throws would otherwise be taken to
    // return void.
    run_then<int>(
        &owner, []() -> int { throw std::runtime_error("server gone"); },
        [&](const Outcome<int>& o) { got = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 5000));
    EXPECT_FALSE(got->value.has_value());
    EXPECT_EQ(got->error, "server gone");
}

TEST(RunThen, AnAnswerForAWidgetThatIsGoneIsDropped) {
    auto owner = std::make_unique<QWidget>();
    // Both flags are shared between the two threads and so are atomic. The plain delivered flag is
    // touched only by the callback and the test, both on the GUI thread.
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    bool delivered = false;
    run_then<int>(
        owner.get(),
        [&] {
            while (!release) std::this_thread::yield();
            // Set just before the work returns, so the answer may not have been posted yet when
            // the test sees it. That is why a short wait follows.
            finished = true;
            return 1;
        },
        [&](const Outcome<int>&) { delivered = true; });
    // The order is the point of the test: the work is held back until the widget is gone, so its
    // answer cannot arrive earlier.
    owner.reset();
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 5000));
    QTest::qWait(50);  // the posted answer has had its turn
    EXPECT_FALSE(delivered);
}

// The shell waits for this before its store goes away: no work may still be
// reading it afterwards.
TEST(RunThen, WaitingForRunningWorkReturnsOnlyAfterTheWorkHasReturned) {
    QWidget owner;
    std::atomic<bool> returned{false};
    run_then<int>(
        &owner,
        [&] {
            // Long enough that a wait which returned at once would find the flag still false.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            returned = true;
            return 0;
        },
        [](const Outcome<int>&) {});
    wait_for_running_work();
    EXPECT_TRUE(returned);
    QTest::qWait(0);  // the answer's turn
}

// A window shown and activated by the window system: the entry asked for with
// focus_soon has the keyboard focus once it is active, so typed keys land in it.
TEST(FocusSoon, TheEntryHasTheFocusAfterARealActivation) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = make_entry(&window, "first", "Primero");
    // Second in the layout, so having the focus cannot come from merely being the first entry.
    auto* wanted = make_entry(&window, "wanted", "Buscado");
    layout->addWidget(first);
    layout->addWidget(wanted);
    // Asked for before the window is shown, so the request has to last until the window becomes
    // active.
    focus_soon(wanted);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wanted->hasFocus(); }, 2000));
    // The keys go to whichever widget has the focus and not to the wanted entry by name, so the
    // text shows where typing really lands.
    QTest::keyClicks(QApplication::focusWidget(), "7591234");
    EXPECT_EQ(wanted->text(), "7591234");
    EXPECT_TRUE(first->text().isEmpty());
}

// Breaks fall between words, each line within the width; a word wider than
// the width keeps a line of its own rather than being split.
TEST(WrappedText, BreaksBetweenWordsWhereALineWouldBeTooWide) {
    const QFontMetrics fm(QApplication::font());
    // Widths are measured and not written as numbers, so the cases hold for whatever font the
    // machine provides.
    const auto wide = [&fm](const char* text) {
        return fm.horizontalAdvance(QString::fromUtf8(text));
    };
    struct Case {
        const char* text;
        int width;
        const char* wrapped;
    };
    // A line exactly as wide as the limit stays whole, and one pixel less moves the last word
    // down. With one pixel more than "Insumos" there is no room for " de", so each word gets its
    // own line. Runs of spaces shrink to one, and those at the ends disappear.
    const Case cases[] = {
        {"Insumos de Panadería", wide("Insumos de Panadería"), "Insumos de Panadería"},
        {"Insumos de Panadería", wide("Insumos de Panadería") - 1, "Insumos de\nPanadería"},
        {"Insumos de Panadería", wide("Insumos de"), "Insumos de\nPanadería"},
        {"Insumos de Panadería", wide("Insumos") + 1, "Insumos\nde\nPanadería"},
        {"Artículos de Limpieza y Hogar", wide("Artículos de Limpieza"),
         "Artículos de Limpieza\ny Hogar"},
        {"Supercalifragilístico", 10, "Supercalifragilístico"},
        {"  Dos   espacios ", wide("Dos espacios"), "Dos espacios"},
        {"", 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        const QString out = wrapped_text(QString::fromUtf8(c.text), fm, c.width);
        EXPECT_EQ(out, QString::fromUtf8(c.wrapped));
        // Only lines with a space are measured, since a single word is allowed to be wider than
        // the limit.
        for (const QString& line : out.split(QLatin1Char('\n')))
            if (line.contains(QLatin1Char(' '))) EXPECT_LE(fm.horizontalAdvance(line), c.width);
    }
}

TEST(ModalDialog, IsAnApplicationModalDialogDeletedOnClose) {
    // The pointer turns null when the dialog is destroyed, which is how the test sees the
    // deletion.
    QPointer<ModalDialog> dialog = new ModalDialog(nullptr, "dialogo_prueba", "Prueba", 400, 300);
    EXPECT_EQ(dialog->objectName(), "dialogo_prueba");
    EXPECT_EQ(dialog->windowTitle(), "Prueba");
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog->size(), QSize(400, 300));
    // QDialog::open() makes a dialog window-modal by itself, so the modality is read again once it
    // is on show.
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal) << "open() made it window-modal";
    dialog->close();
    // Deletion on close is put off to the event loop, so the pointer is not yet null when close()
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 2000));
}

}  // namespace
}  // namespace pos
