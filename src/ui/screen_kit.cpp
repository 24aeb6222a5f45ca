/*
 * Builds the labels and entries that screens share, styled through Theme, and adds helpers that
 * break text by pixel width and move the focus after pending events.
 */
#include "ui/screen_kit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace pos {

QLabel* make_label(QWidget* parent, const QString& text, StyleRole role, int size, bool bold,
                   const char* object_name) {
    auto* label = new QLabel(text, parent);
    if (object_name != nullptr) label->setObjectName(QLatin1String(object_name));
    label->setFont(Theme::font(size, bold));
    Theme::set_role(label, role);
    return label;
}

QLineEdit* make_entry(QWidget* parent, const char* object_name, const QString& accessible_name,
                      const QString& text, int width, bool centred) {
    auto* entry = new QLineEdit(text, parent);
    entry->setObjectName(QLatin1String(object_name));
    entry->setAccessibleName(accessible_name);
    Theme::apply_input_style(entry);
    if (width > 0) entry->setFixedWidth(width);
    if (centred) entry->setAlignment(Qt::AlignCenter);
    return entry;
}

QString wrapped_text(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    QString line;
    // Runs of spaces collapse to one break point, and empty text gives an empty result.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // An empty line takes the word whatever its width. With room for "uno dos" but not for
        // "uno dos tres", the result is "uno dos", a line break, "tres".
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
            line = longer;
        } else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines.join(QLatin1Char('\n'));
}

// The widget is also the context object of the single shot, so its destruction cancels the call
// before the captured pointer is used.
void focus_soon(QWidget* target) {
    if (target == nullptr) return;
    // A widget of a window that is not active yet keeps the request and takes
    // the focus when its window becomes active.
    QTimer::singleShot(0, target, [target] { target->setFocus(Qt::OtherFocusReason); });
}

}  // namespace pos
