#pragma once

#include <string>
#include <string_view>

#include <QColor>
#include <QString>

#include "ui/theme.h"

class QFontMetrics;
class QLabel;
class QLineEdit;
class QWidget;

namespace pos {

// The core speaks UTF-8 std::string; widgets speak QString. These two are the
// only crossings a screen needs.
inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string us(const QString& text) { return text.toStdString(); }

// A theme colour constant ("#RRGGBB") as the QColor a painter or an icon wants.
inline QColor theme_color(const char* hex) { return QColor(QLatin1String(hex)); }

// The house label: `role`'s colour in FONT_FAMILY at `size` points, bold when
// asked, with its object name when given.
QLabel* make_label(QWidget* parent, const QString& text, StyleRole role,
                   int size = Theme::FONT_SIZE_NORMAL, bool bold = false,
                   const char* object_name = nullptr);

// The house entry (Theme::apply_input_style) with its object and accessible
// names, a fixed width when `width` > 0 and the text centred when asked.
QLineEdit* make_entry(QWidget* parent, const char* object_name, const QString& accessible_name,
                      const QString& text = QString(), int width = 0, bool centred = false);

// `text` with line breaks between words wherever a line would be wider than
// `width` pixels in `metrics` (a word wider than that keeps a line of its
// own): for a button, which never wraps its text by itself.
QString wrapped_text(const QString& text, const QFontMetrics& metrics, int width);

// Gives `target` the keyboard focus once the event loop has settled the window
// it sits in (shown, raised, activated), so the next key typed lands there.
// Nothing happens when `target` is gone by then.
void focus_soon(QWidget* target);

}  // namespace pos
