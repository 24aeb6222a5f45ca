#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/db/db_value.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace pos {

class DatabaseManager;
class IconRenderer;

// Pieces the settings tabs share (labels and entries come from the screen
// kit).

// A frame painted by `role` (card, danger_card, form_card).
QFrame* make_card(QWidget* parent, StyleRole role, const char* object_name);
// Theme's button with a Lucide icon at its left (18 px, `icon_colour`).
QPushButton* make_icon_button(QWidget* parent, IconRenderer& icons, const ButtonOptions& options,
                              const QString& icon, const char* icon_colour = "#ffffff");
// A tab's page: a scrollable frame whose inner column (returned) has the
// tab's margins.
QVBoxLayout* make_scroll_page(QWidget* tab, const char* object_name);

// One configuration key to write, with the label the user knows it by.
struct ConfigWrite {
    std::string key;
    Value value;
    QString label;
};

// Writes each key in turn; the lines "label: message" of those the store
// refused (empty when all were written).
QStringList write_config(DatabaseManager& db, const std::vector<ConfigWrite>& writes);

// A configuration value as text; empty when absent or NULL.
QString config_text(const RowRecord& config, const std::string& key);

}  // namespace pos
