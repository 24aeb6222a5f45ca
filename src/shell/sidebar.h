#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QString>

#include "core/db/db_value.h"
#include "shell/screens.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pos {

class AppPOS;
class AuthSystem;
class DatabaseManager;
class IconRenderer;

// One entry of the menu table.
struct MenuEntry {
    QString text;
    QString icon;
    ScreenKind kind;
    QString object_name;  // "menu_inicio", ...
};

// The menu for this configuration and user, in the table's order.
std::vector<MenuEntry> menu_entries(const RowRecord& config, bool is_admin);

// The text of the menu entry that shows `kind` (empty for the wizard, which
// has none).
QString menu_text(ScreenKind kind);

// A configuration key counts as set when its value is true-like (1);
// absent, 0 or empty is not set.
bool config_flag(const RowRecord& config, const std::string& key);

// The left-hand menu of the main shell: entries by role and module
// switches, collapse/expand, the rate labels, "Actualizar Tasa" and
// "Cerrar Sesión".
class Sidebar final : public QFrame {
    Q_OBJECT
  public:
    static constexpr int expanded_width = 220;
    static constexpr int collapsed_width = 60;

    Sidebar(QWidget* parent, AppPOS& app, AuthSystem& auth, DatabaseManager& db,
            IconRenderer& icon_factory);

    void refresh_menu(const QString& active = QStringLiteral("Inicio"));
    void toggle_sidebar();
    // A missing USDT or euro rate keeps the previous one.
    void update_tasa(Rate tasa, std::optional<Rate> usdt = std::nullopt,
                     std::optional<Rate> euro = std::nullopt);
    QPixmap get_icon(const QString& name, int size = 20, const QString& color = "white");

    bool sidebar_is_open() const { return sidebar_is_open_; }
    Rate tasa_val() const { return tasa_val_; }
    Rate usdt_val() const { return usdt_val_; }
    Rate euro_val() const { return euro_val_; }
    const QList<QPushButton*>& menu_buttons() const { return menu_buttons_; }
    QString active_entry() const { return active_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build_ui();
    void apply_open_state();
    // Every entry as high as the menu's room allows (see ENTRY_HEIGHT).
    void fit_entries();

    AppPOS& app_;
    AuthSystem& auth_;
    DatabaseManager& db_;
    IconRenderer& icon_factory_;
    bool sidebar_is_open_ = true;
    Rate tasa_val_;  // none known until the shell gives it
    Rate usdt_val_;
    Rate euro_val_;
    QString active_ = QStringLiteral("Inicio");

    QList<QPushButton*> menu_buttons_;
    QLabel* title_ = nullptr;
    QPushButton* toggle_ = nullptr;
    QScrollArea* menu_scroll_ = nullptr;
    QWidget* menu_list_ = nullptr;
    QVBoxLayout* menu_layout_ = nullptr;
    QWidget* rate_block_ = nullptr;
    QLabel* lbl_bcv_ = nullptr;
    QLabel* lbl_euro_ = nullptr;
    QLabel* lbl_usdt_ = nullptr;
    QPushButton* btn_tasa_ = nullptr;
    QPushButton* btn_logout_ = nullptr;
};

}  // namespace pos
