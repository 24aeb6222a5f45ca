#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class QWidget;

namespace pos {

// Draws Lucide icons (the SVGs fetched at set-up) at a size and colour.
// Each call leaves its size and colour set for the next one, as the shell,
// the login screen and the sidebar share one renderer.
class IconRenderer {
  public:
    explicit IconRenderer(int size = 24, QColor color = Qt::white);

    void set_size(int size) { size_ = size; }
    void set_color(const QColor& color) { color_ = color; }
    int size() const { return size_; }
    QColor color() const { return color_; }

    // The named icon at the current size and colour; a null pixmap when the
    // icon is unknown or cannot be drawn.
    QPixmap render(const QString& name) const;
    // Sets size and colour, then renders.
    QPixmap get_icon(const QString& name, int size = 20, const QColor& color = Qt::white);

    // Folder holding the Lucide `*.svg` files (VELMORA_ICONS_DIR overrides).
    static QString icons_dir();

  private:
    int size_;
    QColor color_;
};

// A widget that draws icons announces its renderer (its `icon_factory`
// member) with set_icon_factory, so shared widgets placed inside it can draw
// with the same renderer. The renderer must outlive the widget's use of it.
void set_icon_factory(QWidget* widget, IconRenderer* renderer);
// The renderer `widget` announced; with `walk_up`, the first one found on
// the way up its chain of parents. nullptr when there is none.
IconRenderer* find_icon_factory(const QWidget* widget, bool walk_up = false);

}  // namespace pos
