/*
 * Builds labels, entries and combo boxes with one shared look, and turns a widget into a modal
 * window. The entry and combo makers create the control under `parent`, which then deletes it,
 * name it for code and for screen readers, and apply the Theme style last.
 */
#include "components/form_fields.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "ui/ui_components.h"

namespace pos {

QLabel* make_text(QWidget* parent, const QString& text, StyleRole role, int size, bool bold,
                  const char* object_name) {
    return make_role_label(parent, text, size, bold, role, object_name);
}

QLabel* make_field_label(QWidget* parent, const QString& text) {
    return make_text(parent, text, StyleRole::text_label, Theme::FONT_SIZE_NORMAL, true);
}

QLineEdit* make_field_entry(QWidget* parent, const char* object_name, const QString& accessible,
                            const QString& hint) {
    auto* entry = new QLineEdit(parent);
    entry->setObjectName(QLatin1String(object_name));
    entry->setAccessibleName(accessible);
    entry->setPlaceholderText(hint);
    Theme::apply_input_style(entry);
    return entry;
}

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

void setup_modal_window(QWidget* window, const char* object_name, const QString& title, int width,
                        int height) {
    window->setObjectName(QLatin1String(object_name));
    // A widget with a parent is drawn inside it unless it carries this flag; with it the widget
    // gets its own window while the parent still owns it.
    window->setWindowFlag(Qt::Window, true);
    // Closing deletes the widget, so it must come from new, and plain pointers to it dangle
    // afterwards.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Modality set on a visible window has no effect until it is hidden and shown again, so call
    // this before show().
    window->setWindowModality(Qt::ApplicationModal);
    window->setWindowTitle(title);
    window->setAttribute(Qt::WA_StyledBackground, true);
    Theme::set_role(window, StyleRole::surface);
    Theme::center_window(window, width, height);
}

}  // namespace pos
