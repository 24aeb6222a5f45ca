#pragma once

#include <QString>
#include <QStringList>

#include "ui/theme.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace pos {

// The pieces the catalogue's modal forms are built from, so every form
// looks and reads alike.

// A label in the house font (FONT_FAMILY at `size`) with a text role.
QLabel* make_text(QWidget* parent, const QString& text, StyleRole role, int size, bool bold,
                  const char* object_name = nullptr);
// A field's caption above its control: bold 13, TEXT_PRIMARY.
QLabel* make_field_label(QWidget* parent, const QString& text);
// A house entry; its accessible name is the caption it sits under.
QLineEdit* make_field_entry(QWidget* parent, const char* object_name, const QString& accessible,
                            const QString& hint = QString());
// A house drop-down over `items` that also takes a typed text.
QComboBox* make_field_combo(QWidget* parent, const char* object_name, const QString& accessible,
                            const QStringList& items);

// A modal window of its own over `parent` (not blocking the caller), white,
// `width` x `height` in the middle of the screen, deleted when closed.
void setup_modal_window(QWidget* window, const char* object_name, const QString& title, int width,
                        int height);

}  // namespace pos
