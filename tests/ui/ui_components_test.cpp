/*
 * Shows toasts, the empty-list placeholder and the scrollable frame on real windows, then reads
 * back their geometry, child labels and the pixels of grabbed images. The toast and scroll tests
 * rest on fixtures that wait until a window is exposed, because positions and pointer events are
 * dependable only after the first layout. Child labels are looked up by object name, so renaming
 * one breaks the tests that search for it. Lifetimes are followed through QPointer, which turns
 * null when a widget is destroyed, while the event loop runs to let timers and deferred layouts
 * happen.
 */
#include "ui/ui_components.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdlib>

#include "qt_support/colour_checks.h"
#include "ui/icon_renderer.h"
#include "ui/theme.h"

namespace pos {
namespace {

using namespace test;  // colour checks

// ---- toasts ---------------------------------------------------------------

class ToastTest : public ::testing::Test {
  protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests may rely on an
    // exposed window of 800 by 600, the size their position checks start from.
    void SetUp() override {
        main_.resize(800, 600);
        main_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_));
    }
    // Held by value, so it goes with the fixture and deletes the toasts that are still its
    // children.
    QWidget main_;
};

// A kind outside the four known ones, here "error" and the empty string, must fall back to the
// info colours instead of failing.
TEST_F(ToastTest, ColoursFollowTheKindAndUnknownKindsLookLikeInfo) {
    struct Case {
        const char* kind;
        const char* frame;
        const char* fill;
        const char* text;
    };
    const Case cases[] = {
        {"success", Theme::SUCCESS, "#D1FAE5", "#065F46"},
        {"danger", Theme::DANGER, "#FEE2E2", "#991B1B"},
        {"warning", Theme::WARNING, "#FEF3C7", "#92400E"},
        {"info", Theme::INFO, "#DBEAFE", "#1E40AF"},
        {"error", Theme::INFO, "#DBEAFE", "#1E40AF"},
        {"", Theme::INFO, "#DBEAFE", "#1E40AF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The last argument is the lifetime in milliseconds; a minute keeps the toast from
        // removing itself while its pixels are read.
        auto* toast = new ToastNotification(&main_, QStringLiteral("Producto guardado"),
                                            QString::fromLatin1(c.kind), 60000);
        const QImage image = toast->grab().toImage();
        const int mid = image.height() / 2;
        // The outermost columns hold the border. Column 5 is already inside it but still left of
        // the message, so it shows the plain fill. Half height keeps clear of the corners.
        EXPECT_TRUE(colour_is(image.pixelColor(0, mid), c.frame));
        EXPECT_TRUE(colour_is(image.pixelColor(image.width() - 1, mid), c.frame));
        EXPECT_TRUE(colour_is(image.pixelColor(5, mid), c.fill));
        // Glyph positions depend on the font, so the whole image is searched for the text colour
        // instead of one fixed pixel.
        EXPECT_TRUE(image_has_colour(image, hex(c.text), 20)) << "message not in " << c.text;
        // Deleted by hand because the parent outlives the loop; otherwise each case would leave a
        // toast on the window.
        delete toast;
    }
}

TEST_F(ToastTest, DrawnOnTheOutermostWindowAnchoredAtItsBottomRight) {
    // A module window of its own whose parent is the main window, and a
    // widget deep inside it.
    QWidget* module = new QWidget(&main_, Qt::Window);
    // A size different from the main window's, so a toast anchored to the wrong window would give
    // other numbers below.
    module->resize(400, 300);
    auto* frame = new QFrame(module);
    auto* button = new QWidget(frame);
    module->show();

    // The search for a window must climb from the button through the frame and past the module,
    // which is itself a window, up to the parentless one.
    QPointer<ToastNotification> toast = new ToastNotification(
        button, QStringLiteral("Stock actualizado"), QStringLiteral("success"));
    EXPECT_EQ(toast->parentWidget(), &main_);
    EXPECT_TRUE(toast->isVisible());
    // QRect::right() is left + width - 1, so 1 is added to get the true edge. It must lie at 98 %
    // of the width, 784 of 800, and the bottom edge at 95 % of the height, 570 of 600.
    EXPECT_EQ(toast->geometry().right() + 1, 800 * 98 / 100);
    EXPECT_EQ(toast->geometry().bottom() + 1, 600 * 95 / 100);

    auto* line = toast->findChild<QLabel*>(QStringLiteral("toast_message"));
    ASSERT_NE(line, nullptr);
    // Two lines of text need at least twice the line spacing, so a smaller height proves that
    // nothing wrapped.
    EXPECT_LT(line->height(), 2 * QFontMetrics(line->font()).lineSpacing())
        << "a short message stays on one line";
    EXPECT_TRUE(line->font().bold());
    EXPECT_EQ(line->font().pointSize(), 12);

    // The message wraps at 250 pixels plus 20 pixels at each side.
    auto* long_toast = new ToastNotification(
        &main_, QStringLiteral("Una nota bastante larga que no cabe en una sola línea de texto"));
    // The upper limit is 290 pixels; text that did not wrap would make the toast wider.
    EXPECT_LE(long_toast->width(), 250 + 2 * 20);
    EXPECT_GT(long_toast->height(), toast->height());

    // A toast already on screen must follow its window: after the resize its right edge belongs at
    // 980 and its bottom edge at 665.
    main_.resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(toast->geometry().right() + 1, 1000 * 98 / 100);
    EXPECT_EQ(toast->geometry().bottom() + 1, 700 * 95 / 100);
}

// A notice for the module window a person looks at is drawn there, not on
// the main window behind it.
TEST_F(ToastTest, ForItsOwnWindowItIsDrawnOverTheCallersWindow) {
    QWidget* module = new QWidget(&main_, Qt::Window);
    module->resize(400, 300);
    auto* button = new QWidget(new QFrame(module));
    module->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(module));
    // Same nesting as in the test before, but own_window stops the climb at the module, so the
    // expected edges are 392 of 400 and 285 of 300.
    auto* toast = show_toast(button, QStringLiteral("Orden #1 cargada. Proceda al pago."),
                             QStringLiteral("success"), ToastPlace::own_window);
    EXPECT_EQ(toast->parentWidget(), module);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->geometry().right() + 1, 400 * 98 / 100);
    EXPECT_EQ(toast->geometry().bottom() + 1, 300 * 95 / 100);
}

// Toasts cover one another instead of stacking. Both carry the same text, since a different length
// could change the size and with it the geometry compared here.
TEST_F(ToastTest, SeveralToastsLieAtTheSamePlace) {
    auto* first = show_toast(&main_, QStringLiteral("Uno"));
    auto* second = show_toast(&main_, QStringLiteral("Uno"), QStringLiteral("danger"));
    EXPECT_EQ(first->geometry(), second->geometry());
    EXPECT_EQ(first->parentWidget(), &main_);
}

TEST_F(ToastTest, DoesNotTakeTheKeyboardFocus) {
    auto* entry = new QLineEdit(&main_);
    entry->show();
    main_.activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so without
    // this wait the focus checks would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
    entry->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), entry);

    auto* toast = show_toast(entry, QStringLiteral("Venta registrada"), QStringLiteral("success"));
    // Lets pending activation and focus events arrive first; a toast that steals the focus might
    // do so only now.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), entry);
    EXPECT_EQ(QApplication::activeWindow(), &main_);
    EXPECT_EQ(toast->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(toast->testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST_F(ToastTest, RemovedAfterItsDurationAndHarmlessWhenTheWindowWentFirst) {
    QPointer<ToastNotification> toast =
        new ToastNotification(&main_, QStringLiteral("Breve"), QStringLiteral("info"), 150);
    // Well short of the 150 ms lifetime, so a toast that vanished at once is told apart from one
    // that timed out.
    QTest::qWait(30);
    EXPECT_FALSE(toast.isNull()) << "removed before its time";
    // Returns as soon as the toast is gone; the 3000 ms are only an upper limit for slow machines.
    EXPECT_TRUE(QTest::qWaitFor([&] { return toast.isNull(); }, 3000));

    auto* window = new QWidget;
    window->resize(300, 200);
    window->show();
    QPointer<ToastNotification> orphan =
        new ToastNotification(window, QStringLiteral("Adiós"), QStringLiteral("info"), 50);
    // The toast is a child of the window and dies with it, before its own 50 ms are over.
    delete window;
    EXPECT_TRUE(orphan.isNull());
    QTest::qWait(120);  // the timer must not fire on a deleted toast

    // Without any parent there is no window to draw on: never shown, still removed.
    QPointer<ToastNotification> loose =
        new ToastNotification(nullptr, QStringLiteral("Nadie"), QStringLiteral("info"), 50);
    EXPECT_FALSE(loose->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return loose.isNull(); }, 3000));
}

// ---- empty-list placeholder -----------------------------------------------

TEST(EmptyState, IconOnlyWithTheParentsOwnRenderer) {
    // Declared outside the loop, so it outlives the widgets of each case that refer to it.
    IconRenderer renderer;
    struct Case {
        const char* what;
        bool parent_has_renderer;
        bool grandparent_has_renderer;
        const char* icon;
        bool icon_shown;
    };
    const Case cases[] = {
        {"parent with renderer", true, false, "search-slash", true},
        {"parent with renderer, other icon", true, false, "package", true},
        {"plain frame", false, false, "search-slash", false},
        {"plain frame inside a screen with a renderer", false, true, "search-slash", false},
        {"icon that cannot be drawn", true, false, "no-such-icon-velmora", false},
    };
    // The renderer counts only when it is set on the direct parent. One set on the grandparent is
    // not searched for, and an icon name that cannot be drawn leaves the label out instead of
    // showing an empty one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget screen;
        auto* parent = new QFrame(&screen);
        if (c.parent_has_renderer) set_icon_factory(parent, &renderer);
        if (c.grandparent_has_renderer) set_icon_factory(&screen, &renderer);

        auto* empty =
            new EmptyState(parent, QStringLiteral("Sin productos"),
                           QStringLiteral("Agrega uno nuevo"), QString::fromLatin1(c.icon));
        const auto labels = empty->findChildren<QLabel*>();
        auto* icon = empty->findChild<QLabel*>(QStringLiteral("empty_icon"));
        EXPECT_EQ(icon != nullptr, c.icon_shown);
        // Title and subtitle are there in every case; the icon adds the third label.
        EXPECT_EQ(labels.size(), c.icon_shown ? 3 : 2);
        if (icon != nullptr) {
            // On a high-density screen the pixmap holds more than 64 by 64 real pixels, so the
            // size is compared in device-independent units.
            EXPECT_EQ(icon->pixmap().deviceIndependentSize().toSize(), QSize(64, 64));
            EXPECT_TRUE(image_has_colour(icon->pixmap().toImage(), hex(Theme::TEXT_MUTED), 4));
            EXPECT_EQ(renderer.size(), 64) << "the shared renderer keeps the last size";
        }
        auto* title = empty->findChild<QLabel*>(QStringLiteral("empty_title"));
        auto* subtitle = empty->findChild<QLabel*>(QStringLiteral("empty_subtitle"));
        ASSERT_NE(title, nullptr);
        ASSERT_NE(subtitle, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Sin productos"));
        EXPECT_EQ(subtitle->text(), QStringLiteral("Agrega uno nuevo"));
        EXPECT_TRUE(title->font().bold());
        EXPECT_EQ(title->font().pointSize(), 18);
        EXPECT_EQ(subtitle->font().pointSize(), 13);
        EXPECT_FALSE(subtitle->font().bold());
    }
}

TEST(EmptyState, DefaultTextsAndColours) {
    QWidget host;
    // The selector names the host, so the white does not cascade to the children. A background on
    // the placeholder itself would therefore show up in the last check.
    host.setStyleSheet(QStringLiteral("QWidget#host { background: #ffffff; }"));
    host.setObjectName(QStringLiteral("host"));
    auto* layout = new QVBoxLayout(&host);
    auto* empty = new EmptyState(&host);
    layout->addWidget(empty);
    host.resize(600, 300);
    host.show();
    QCoreApplication::processEvents();

    auto* title = empty->findChild<QLabel*>(QStringLiteral("empty_title"));
    auto* subtitle = empty->findChild<QLabel*>(QStringLiteral("empty_subtitle"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("No se encontraron resultados"));
    EXPECT_EQ(subtitle->text(),
              QStringLiteral("Intenta ajustar tus filtros o agregar un nuevo elemento."));
    EXPECT_TRUE(image_has_colour(title->grab().toImage(), hex(Theme::TEXT_PRIMARY), 10));
    EXPECT_TRUE(image_has_colour(subtitle->grab().toImage(), hex(Theme::TEXT_SECONDARY), 10));
    // Transparent: the host's white shows through around the texts.
    EXPECT_TRUE(
        colour_is(host.grab().toImage().pixelColor(empty->x() + 2, empty->y() + 2), "#ffffff"));
}

// ---- scrollable frame -----------------------------------------------------

class ScrollFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Away from the window before it shows, so the toolkit reports the
        // pointer's later entering and leaving.
        QCursor::setPos(3000, 3000);
        QCoreApplication::processEvents();
        window_.resize(400, 300);
        auto* layout = new QVBoxLayout(&window_);
        entry_ = new QLineEdit(&window_);
        frame_ = new NativeScrollableFrame(&window_);
        layout->addWidget(entry_);
        layout->addWidget(frame_, 1);
        auto* content = new QVBoxLayout(frame_->inner);
        // The rows alone need 40 * 50 = 2000 pixels in a window 300 high, which leaves plenty of
        // range to scroll.
        for (int i = 0; i < 40; ++i) {
            auto* row = new QLabel(QStringLiteral("Fila %1").arg(i));
            row->setFixedHeight(50);
            content->addWidget(row);
        }
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        // The focus stays outside the canvas, so wheel events sent to the entry reach the frame
        // only if it grabs them.
        entry_->setFocus();
        QCoreApplication::processEvents();
    }

    QScrollBar* bar() const { return frame_->canvas()->verticalScrollBar(); }

    // Sends the enter or leave event straight to the viewport without moving the cursor.
    // sendEvent() is synchronous, so the grab or release has happened when this returns.
    void pointer(QEvent::Type type) {
        QWidget* viewport = frame_->canvas()->viewport();
        if (type == QEvent::Enter) {
            const QPointF at(10, 10);
            QEnterEvent enter(at, viewport->mapTo(&window_, at), viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(viewport, &leave);
        }
    }

    // A wheel event delivered to the entry, which has the keyboard focus.
    void wheel_on_entry(int delta) {
        // The pixel delta stays empty and only the angle delta is set, as from a plain mouse
        // wheel, where one notch is 120.
        const QPointF at(5, 5);
        QWheelEvent event(at, entry_->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(entry_, &event);
    }

    QWidget window_;
    // Both pointers are children of window_, which deletes them.
    QLineEdit* entry_ = nullptr;
    NativeScrollableFrame* frame_ = nullptr;
};

// Turning the wheel by a negative delta scrolls down: -360 is three notches and moves the bar from
// 5 to 8 single steps.
TEST_F(ScrollFrameTest, WheelScrollsTheCanvasWhilePointerIsOverItWhateverHasFocus) {
    ASSERT_GT(bar()->maximum(), 10 * bar()->singleStep());
    // Five steps from the top leave room for the largest moves in the table, two up and three
    // down, so no case is cut off at an end.
    const int start = 5 * bar()->singleStep();
    struct Case {
        int delta;
        int units;
    };
    const Case cases[] = {
        {-120, 1}, {120, -1}, {-360, 3}, {240, -2},
        {-119, 0}, {119, 0},  {-239, 1}, {250, -2},  // partial notches truncate toward zero
    };
    pointer(QEvent::Enter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        // Each event counts alone, with no remainder carried over. Otherwise -239 would leave -119
        // behind, and the following 250 would count as 131, one notch instead of two.
        bar()->setValue(start);
        wheel_on_entry(c.delta);
        EXPECT_EQ(bar()->value(), start + c.units * bar()->singleStep());
        EXPECT_EQ(QApplication::focusWidget(), entry_);
    }

    pointer(QEvent::Leave);
    bar()->setValue(start);
    wheel_on_entry(-120);
    EXPECT_EQ(bar()->value(), start) << "the wheel must be released after the pointer left";

    pointer(QEvent::Enter);
    wheel_on_entry(-120);
    EXPECT_EQ(bar()->value(), start + bar()->singleStep()) << "grabbed again on the next enter";
    // Ends with the wheel released, so no grab is left when the window is destroyed.
    pointer(QEvent::Leave);
}

// Unlike the test above, this one moves the pointer and leaves it to Qt to produce the enter and
// leave events.
TEST_F(ScrollFrameTest, RealPointerMovesGrabAndReleaseTheWheel) {
    const int start = 3 * bar()->singleStep();
    bar()->setValue(start);
    QWidget* viewport = frame_->canvas()->viewport();
    // A row covers the viewport at this point, so the pointer lands on a child; that must still
    // count as being over the canvas.
    QWidget* row = viewport->childAt(viewport->rect().center());
    ASSERT_NE(row, nullptr);
    ASSERT_NE(qobject_cast<QLabel*>(row), nullptr) << "content under the pointer";
    QTest::mouseMove(viewport, viewport->rect().center());  // onto content inside the canvas
    QCoreApplication::processEvents();
    wheel_on_entry(-120);
    EXPECT_EQ(bar()->value(), start + bar()->singleStep());

    QTest::mouseMove(entry_, QPoint(5, 5));  // off the canvas
    QCoreApplication::processEvents();
    wheel_on_entry(-120);
    // Still the value from the first wheel event: the second one no longer scrolls.
    EXPECT_EQ(bar()->value(), start + bar()->singleStep());
}

TEST_F(ScrollFrameTest, InnerTakesTheCanvasWidthAndScrollsOnlyVertically) {
    QWidget* viewport = frame_->canvas()->viewport();
    EXPECT_EQ(frame_->inner->width(), viewport->width());
    EXPECT_EQ(frame_->inner->pos(), QPoint(0, 0));
    EXPECT_EQ(frame_->canvas()->horizontalScrollBar()->maximum(), 0);
    // The range is exactly the part that does not fit, so the last row can be reached and nothing
    // empty follows it.
    EXPECT_EQ(bar()->maximum(), frame_->inner->height() - viewport->height());

    window_.resize(700, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame_->inner->width(), viewport->width());
    EXPECT_GT(viewport->width(), 500);

    // Content taller after a change: the region grows with it.
    const int before = bar()->maximum();
    auto* extra = new QLabel(QStringLiteral("más"));
    extra->setFixedHeight(200);
    // This is the layout that SetUp() installed on inner.
    frame_->inner->layout()->addWidget(extra);
    // The layout reacts in a later turn of the event loop, so the check polls. It asks for at
    // least 200 more because the layout's spacing may come on top of the label's height.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar()->maximum() >= before + 200; }, 2000))
        << bar()->maximum() << " after " << before;
}

TEST(ScrollFrame, ShortContentStaysAtTheTopWithItsOwnHeight) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* frame = new NativeScrollableFrame(&window);
    layout->addWidget(frame);
    auto* content = new QVBoxLayout(frame->inner);
    // Without margins the content is exactly as high as its one row, which makes the 60 below
    // exact.
    content->setContentsMargins(0, 0, 0, 0);
    auto* row = new QLabel(QStringLiteral("única"));
    row->setFixedHeight(60);
    content->addWidget(row);
    window.resize(300, 400);
    window.show();
    QCoreApplication::processEvents();
    // The canvas is far higher than 60 here, so this fails if inner is stretched to fill it.
    EXPECT_EQ(frame->inner->height(), 60);
    EXPECT_EQ(frame->inner->y(), 0);
    EXPECT_EQ(frame->canvas()->verticalScrollBar()->maximum(), 0);
}

// An empty fill and "transparent" both fall back to the primary background; any other colour
// listed here is used as given.
TEST(ScrollFrame, CanvasColourIsTheFillOrBackgroundPrimary) {
    struct Case {
        const char* fill;
        const char* canvas;
    };
    const Case cases[] = {
        {"", Theme::BG_PRIMARY},
        {"transparent", Theme::BG_PRIMARY},
        {"#ff0000", "#ff0000"},
        {Theme::BG_SECONDARY, Theme::BG_SECONDARY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        NativeScrollableFrame frame(nullptr, QString::fromLatin1(c.fill));
        frame.resize(200, 200);
        frame.show();
        QCoreApplication::processEvents();
        const QImage image = frame.grab().toImage();
        // The frame has no content, so a point low on the left shows bare canvas, away from the
        // scroll bar.
        EXPECT_TRUE(colour_is(image.pixelColor(20, 150), c.canvas));
        EXPECT_EQ(frame.canvas()->frameShape(), QFrame::NoFrame);
        EXPECT_EQ(frame.canvas()->focusPolicy(), Qt::NoFocus);
        // The bar is visible although there is nothing to scroll.
        EXPECT_TRUE(frame.canvas()->verticalScrollBar()->isVisible());
    }
}

}  // namespace
}  // namespace pos
