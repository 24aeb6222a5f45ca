/*
 * Helpers for the settings tabs: framed cards, buttons with icons, scrolling pages, and the
 * reading and writing of configuration values. The widgets are created under the parent given, and
 * placing them in a layout is left to the caller, except for the scroll page, which fills its tab.
 */
#include "modules/config/config_widgets.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/database_manager.h"
#include "ui/field_names.h"
#include "ui/icon_renderer.h"
#include "ui/screen_kit.h"
#include "ui/ui_components.h"

namespace pos {

QFrame* make_card(QWidget* parent, StyleRole role, const char* object_name) {
    auto* card = new QFrame(parent);
    card->setObjectName(QLatin1String(object_name));
    card->setAttribute(Qt::WA_StyledBackground, true);
    Theme::set_role(card, role);
    return card;
}

QPushButton* make_icon_button(QWidget* parent, IconRenderer& icons, const ButtonOptions& options,
                              const QString& icon, const char* icon_colour) {
    QPushButton* button = Theme::make_button(parent, options);
    const QPixmap pixmap = icons.get_icon(icon, 18, theme_color(icon_colour));
    // Without a pixmap the button keeps its text and simply has no icon.
    if (!pixmap.isNull()) {
        button->setIcon(QIcon(pixmap));
        button->setIconSize(pixmap.size());
    }
    return button;
}

QVBoxLayout* make_scroll_page(QWidget* tab, const char* object_name) {
    auto* outer = new QVBoxLayout(tab);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new NativeScrollableFrame(tab);
    scroll->setObjectName(QLatin1String(object_name));
    outer->addWidget(scroll);
    // The column belongs to scroll->inner, so callers get the right parent for their widgets from
    // column->parentWidget().
    auto* column = new QVBoxLayout(scroll->inner);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    return column;
}

// A refused key does not stop the later ones: of three writes with the second refused, the first
// and third are still made and one line comes back.
QStringList write_config(DatabaseManager& db, const std::vector<ConfigWrite>& writes) {
    QStringList failed;
    for (const ConfigWrite& w : writes) {
        const Result r = db.update_config(w.key, w.value);
        if (r.ok) continue;
        // A refusal that names the key's column names the field instead.
        const QString told = qs(r.message);
        const QString named = named_as(told, w.key.c_str(), w.label);
        // An unchanged text means that named_as found nothing to replace, so the label is put in
        // front; otherwise the message already names the field.
        failed << (named != told ? named : w.label + QStringLiteral(": ") + told);
    }
    return failed;
}

QString config_text(const RowRecord& config, const std::string& key) {
    const Value* v = config.find(key);
    return v == nullptr ? QString() : qs(v->to_string());
}

}  // namespace pos
