#include "components/form_fields.h"

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include "ui/screen_kit.h"

namespace pos {

QComboBox* make_field_combo(QWidget* parent, const char* object_name, const QString& accessible,
                            const QStringList& items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(object_name));
    combo->setAccessibleName(accessible);
    combo->setEditable(true);
    // A typed text is taken as it stands, never added to the offered list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    Theme::apply_combo_style(combo);
    return combo;
}

}  // namespace pos
