#pragma once

#include <QFrame>
#include <QString>

#include "ui/theme.h"

class QColor;
class QEvent;
class QLabel;
class QScrollArea;
class QTimer;

namespace pos {

class IconRenderer;

// Where a toast is drawn: over the outermost window of the caller's chain
// (the main window, whichever module window asked), or over the caller's own
// window, for a notice meant for the separate window a person looks at.
enum class ToastPlace { main_window, own_window };

// A transient notice drawn where `place` says; removed after `duration_ms`.
// It never takes the keyboard focus.
class ToastNotification final : public QFrame {
    Q_OBJECT
  public:
    ToastNotification(QWidget* parent, const QString& message,
                      const QString& kind = QStringLiteral("info"), int duration_ms = 4000,
                      ToastPlace place = ToastPlace::main_window);
};

ToastNotification* show_toast(QWidget* parent, const QString& message,
                              const QString& kind = QStringLiteral("info"),
                              ToastPlace place = ToastPlace::main_window);

// Placeholder for an empty list: icon (drawn with the parent's renderer when
// it has one), title and subtitle.
class EmptyState final : public QFrame {
    Q_OBJECT
  public:
    explicit EmptyState(QWidget* parent,
                        const QString& title = QStringLiteral("No se encontraron resultados"),
                        const QString& subtitle = QStringLiteral(
                            "Intenta ajustar tus filtros o agregar un nuevo elemento."),
                        const QString& icon_name = QStringLiteral("search-slash"));
};

// A vertically scrolling frame with a classic scroll bar; callers put their
// content into `inner` (it comes without a layout: give it one). `inner`
// keeps the canvas's width and its own natural height, at the top. While the
// pointer is over the canvas, every wheel event of the program scrolls it.
class NativeScrollableFrame final : public QFrame {
    Q_OBJECT
  public:
    explicit NativeScrollableFrame(QWidget* parent, const QString& fill_color = QString());
    ~NativeScrollableFrame() override;

    QWidget* inner = nullptr;
    QScrollArea* canvas() const { return canvas_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QScrollArea* canvas_ = nullptr;
    bool wheel_grabbed_ = false;
};

// A label of size x size holding the named icon in `color`, drawn with
// `icons`.
QLabel* make_icon_label(QWidget* parent, IconRenderer& icons, const QString& name, int size,
                        const QColor& color);

}  // namespace pos
