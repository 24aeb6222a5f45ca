#pragma once

#include <initializer_list>
#include <optional>

#include <QString>

#include "core/base/money.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace pos {

// The largest quantity a stock or deposit column holds (999,999,999.999).
inline constexpr Quantity MAX_QUANTITY = Quantity::from_thousandths(999'999'999'999);

// "2", "2.5", "0.125": a quantity as a person writes it.
QString written_quantity(Quantity q);

// One centred label of a small window's heading block.
struct LabelLine {
    QString text;
    StyleRole role;
    int size;
    bool bold;
    const char* object_name;
};

// The labels one under the other, centred, in `layout` (children of `parent`).
void add_label_lines(QWidget* parent, QVBoxLayout* layout, std::initializer_list<LabelLine> lines);

}  // namespace pos
