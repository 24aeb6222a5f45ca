/*
 * Writes quantities as plain text and stacks a heading's labels in a layout, in the order of the
 * list.
 */
#include "ui/form_widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "core/services/inventory_service.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

QString written_quantity(Quantity q) { return qs(q.to_plain_string()); }

void add_label_lines(QWidget* parent, QVBoxLayout* layout, std::initializer_list<LabelLine> lines) {
    for (const LabelLine& l : lines) {
        QLabel* label = make_label(parent, l.text, l.role, l.size, l.bold, l.object_name);
        // The alignment keeps a label at its own width instead of stretching it across the layout.
        layout->addWidget(label, 0, Qt::AlignHCenter);
    }
}

}  // namespace pos
