#include "ui/screen_kit.h"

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

void focus_soon(QWidget* target) {
    if (target == nullptr) return;
    // A widget of a window that is not active yet keeps the request and takes
    // the focus when its window becomes active.
    QTimer::singleShot(0, target, [target] { target->setFocus(Qt::OtherFocusReason); });
}

}  // namespace pos
