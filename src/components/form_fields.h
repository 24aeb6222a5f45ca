#pragma once

#include <QString>
#include <QStringList>

#include "ui/theme.h"

class QComboBox;
class QWidget;

namespace pos {

// The pieces the catalogue's modal forms are built from, so every form
// looks and reads alike.

// A house drop-down over `items` that also takes a typed text.
QComboBox* make_field_combo(QWidget* parent, const char* object_name, const QString& accessible,
                            const QStringList& items);

}  // namespace pos
