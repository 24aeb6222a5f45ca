/*
 * Builds small shared widgets: self-removing toasts, the placeholder of an empty list, a scrolling
 * frame and an icon label. A toast picks its host window, sizes its label to the message, hands
 * its position to a ToastAnchor and is deleted by a timer. The scrolling frame nests canvas,
 * holder and `inner`, and takes wheel events through an application-wide event filter that it
 * holds only while the pointer is over the canvas. Child widgets and the anchor are released
 * through Qt's parent ownership.
 */
#include "ui/ui_components.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "ui/icon_renderer.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

namespace {

constexpr int TOAST_WRAP_WIDTH = 250;
constexpr int WHEEL_NOTCH = 120;

// Climbs past window borders, unlike QWidget::window(), which stops at the nearest window: a
// dialog with a parent leads on to the parent's own top. Null in, null out.
QWidget* outermost_widget(QWidget* widget) {
    while (widget != nullptr && widget->parentWidget() != nullptr) widget = widget->parentWidget();
    return widget;
}

// An unknown or misspelt kind falls through to the info look.
StyleRole toast_role(const QString& kind) {
    if (kind == QLatin1String("success")) return StyleRole::success_toast;
    if (kind == QLatin1String("danger")) return StyleRole::danger_toast;
    if (kind == QLatin1String("warning")) return StyleRole::warning_toast;
    return StyleRole::info_toast;
}

// Keeps a toast anchored by its bottom-right corner at 98 % x 95 % of its
// window, also when the window is resized while the toast shows.
class ToastAnchor final : public QObject {
  public:
    // Being a child of the toast, the anchor dies with it, and Qt then drops its filter from the
    // window.
    explicit ToastAnchor(QWidget* toast) : QObject(toast), toast_(toast) {
        if (QWidget* window = toast->parentWidget()) window->installEventFilter(this);
        place();
    }

    void place() {
        QWidget* window = toast_->parentWidget();
        if (window == nullptr) return;
        // The size must be settled first, since the move below counts back from the bottom-right
        // corner. In a 1366 x 768 window that corner is (1338, 729) after integer division, so a
        // 290 x 50 toast goes to (1048, 679).
        toast_->adjustSize();
        const int right = window->width() * 98 / 100;
        const int bottom = window->height() * 95 / 100;
        toast_->move(right - toast_->width(), bottom - toast_->height());
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == toast_->parentWidget()) place();
        // The resize is only observed; the window still receives it.
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget* toast_;
};

// Gives `widget` a style rule that its descendants don't inherit. A sheet without a selector would
// apply to the children too, so the rule matches a property that holds `role`; the property is set
// before the sheet so that the rule matches at once. Two nested widgets given the same `role`
// would both match the outer one's rule.
void set_styled(QWidget* widget, const char* role, const QString& body) {
    widget->setProperty("velmora_style", QString::fromLatin1(role));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setStyleSheet(
        QStringLiteral("*[velmora_style=\"%1\"] { %2 }").arg(QLatin1String(role), body));
}

}  // namespace

// Shows itself as part of its construction when a host window is found. With a null `parent` both
// places give a null host: the toast is then never shown, but the timer still deletes it.
ToastNotification::ToastNotification(QWidget* parent, const QString& message, const QString& kind,
                                     int duration_ms, ToastPlace place)
    : QFrame(place == ToastPlace::own_window && parent != nullptr ? parent->window()
                                                                  : outermost_widget(parent)) {
    setObjectName(QStringLiteral("toast"));
    setProperty("kind", kind);
    setAccessibleName(message);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating, true);

    setAttribute(Qt::WA_StyledBackground, true);
    Theme::set_role(this, toast_role(kind));  // the message's colour too

    auto* label = new QLabel(message, this);
    label->setObjectName(QStringLiteral("toast_message"));
    label->setFont(Theme::font(12, true));
    label->setWordWrap(true);
    // The label's own wrapping guesses a narrow width; a short message must
    // stay on one line and a long one break at the wrap width.
    const QFontMetrics metrics(label->font());
    const int width =
        metrics.boundingRect(QRect(0, 0, TOAST_WRAP_WIDTH, 100000), Qt::TextWordWrap, message)
            .width();
    // Two spare pixels keep a short message from wrapping on a rounding difference: a measured 118
    // gives 120, while 249 is capped at 250.
    label->setFixedWidth(std::min(width + 2, TOAST_WRAP_WIDTH));
    label->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 15);
    layout->addWidget(label);

    if (parentWidget() != nullptr) {
        // The anchor places the toast before show(), so it doesn't first appear in the window's
        // top-left corner. raise() puts it above siblings already there.
        new ToastAnchor(this);
        raise();
        show();
    }
    // Tied to the toast itself: a window that closed first took its toasts
    // along, and the timer went with them.
    QTimer::singleShot(duration_ms, this, [this] {
        hide();
        // Deletion waits for the event loop, so the toast isn't destroyed inside its own callback.
        deleteLater();
    });
}

ToastNotification* show_toast(QWidget* parent, const QString& message, const QString& kind,
                              ToastPlace place) {
    // The toast deletes itself after 4 seconds, or sooner with its window, so a caller that keeps
    // the result needs a QPointer.
    return new ToastNotification(parent, message, kind, 4000, place);
}

EmptyState::EmptyState(QWidget* parent, const QString& title, const QString& subtitle,
                       const QString& icon_name)
    : QFrame(parent) {
    setObjectName(QStringLiteral("empty_state"));
    setAttribute(Qt::WA_StyledBackground, true);
    Theme::set_role(this, StyleRole::transparent);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    // This stretch and the equal one at the end keep the content centred vertically.
    layout->addStretch(1);

    // The icon is optional: without a renderer, or with a null pixmap, no label is added and the
    // texts close up.
    if (IconRenderer* renderer = find_icon_factory(parent)) {
        const QPixmap icon = renderer->get_icon(icon_name, 64, theme_color(Theme::TEXT_MUTED));
        if (!icon.isNull()) {
            auto* icon_label = new QLabel(this);
            icon_label->setObjectName(QStringLiteral("empty_icon"));
            icon_label->setPixmap(icon);
            icon_label->setAlignment(Qt::AlignCenter);
            Theme::set_role(icon_label, StyleRole::icon_label);
            layout->addWidget(icon_label, 0, Qt::AlignHCenter);
        }
    }

    auto add_text = [this, layout](const char* name, const QString& text, int size, bool bold,
                                   StyleRole role, bool wrap) {
        QLabel* label = make_label(this, text, role, size, bold, name);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(wrap);
        // A wrapping text takes the whole width (centred in it), so it breaks
        // only where the frame is narrower than the sentence.
        layout->addWidget(label, 0, wrap ? Qt::Alignment() : Qt::AlignHCenter);
    };
    add_text("empty_title", title, 18, true, StyleRole::text_label, false);
    // The subtitle is a sentence: in a narrow column it breaks between words.
    add_text("empty_subtitle", subtitle, Theme::FONT_SIZE_NORMAL, false, StyleRole::secondary_label,
             true);
    layout->addStretch(1);
}

// An empty `fill_color` or "transparent" in either case counts as no fill: canvas and holder then
// take BG_PRIMARY and `inner` stays unstyled, letting the holder show through.
NativeScrollableFrame::NativeScrollableFrame(QWidget* parent, const QString& fill_color)
    : QFrame(parent) {
    setObjectName(QStringLiteral("scrollable_frame"));
    const bool has_fill = !fill_color.isEmpty() && fill_color.compare(QLatin1String("transparent"),
                                                                      Qt::CaseInsensitive) != 0;
    const QString canvas_fill = has_fill ? fill_color : QString::fromLatin1(Theme::BG_PRIMARY);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    canvas_ = new QScrollArea(this);
    canvas_->setObjectName(QStringLiteral("scroll_canvas"));
    canvas_->setFrameShape(QFrame::NoFrame);
    canvas_->setFocusPolicy(Qt::NoFocus);
    canvas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always present keeps the content's width from jumping when it grows past the
    // canvas.
    canvas_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    canvas_->setWidgetResizable(true);
    canvas_->verticalScrollBar()->setStyleSheet(Theme::get_scrollbar_style());
    // The scroll area paints its viewport from its own rule.
    set_styled(canvas_, "scroll_canvas",
               QStringLiteral("background-color: %1; border: none;").arg(canvas_fill));
    grid->addWidget(canvas_, 0, 0);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);

    // The holder keeps `inner` at the top with its natural height while the
    // scroll area stretches it to the canvas's width.
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("scroll_holder"));
    // The scroll area makes its widget paint its background: the canvas's.
    set_styled(holder, "scroll_holder", QStringLiteral("background-color: %1;").arg(canvas_fill));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    inner = new QWidget(holder);
    inner->setObjectName(QStringLiteral("scroll_inner"));
    if (has_fill) {
        set_styled(inner, "scroll_inner", QStringLiteral("background-color: %1;").arg(fill_color));
    }
    column->addWidget(inner);
    column->addStretch(1);
    // The holder was made without a parent; the scroll area takes ownership of it here.
    canvas_->setWidget(holder);

    // Comes last because eventFilter() uses canvas_ and its viewport without a null check.
    canvas_->viewport()->installEventFilter(this);
}

NativeScrollableFrame::~NativeScrollableFrame() {
    // Needed when the frame is destroyed with the pointer still over it. At shutdown the
    // application object may already be gone.
    if (wheel_grabbed_ && qApp != nullptr) qApp->removeEventFilter(this);
}

// Works in two stages. The viewport's Enter and Leave switch the application-wide filter on and
// off, and while it is on, wheel events bound for other widgets arrive here as well. A viewport
// event can then pass through twice, once for each filter; wheel_grabbed_ makes the second pass
// change nothing.
bool NativeScrollableFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == canvas_->viewport()) {
        if (type == QEvent::Enter && !wheel_grabbed_) {
            qApp->installEventFilter(this);
            wheel_grabbed_ = true;
        } else if ((type == QEvent::Leave || type == QEvent::Hide) && wheel_grabbed_) {
            qApp->removeEventFilter(this);
            wheel_grabbed_ = false;
        }
    }
    if (type == QEvent::Wheel && wheel_grabbed_) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // A purely horizontal movement goes on to its target.
        if (delta == 0) return false;
        // Integer division truncates toward zero: a partial notch is no step.
        const int units = -(delta / WHEEL_NOTCH);
        QScrollBar* bar = canvas_->verticalScrollBar();
        // A positive delta means up, hence the minus sign above: 120 gives -1 step, -240 gives 2,
        // and 60 gives 0. setValue() clamps at both ends of the bar's range.
        bar->setValue(bar->value() + units * bar->singleStep());
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

QLabel* make_icon_label(QWidget* parent, IconRenderer& icons, const QString& name, int size,
                        const QColor& color) {
    auto* icon = new QLabel(parent);
    // The fixed size holds the label's place in a layout even if the pixmap is null.
    icon->setFixedSize(size, size);
    Theme::set_role(icon, StyleRole::icon_label);
    icon->setPixmap(icons.get_icon(name, size, color));
    return icon;
}

}  // namespace pos
