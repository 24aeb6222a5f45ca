#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include "ui/icon_renderer.h"

class QLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace pos {

class DatabaseManager;
class ToggleSwitch;
struct WelcomeField;         // a field of tab 1
struct WelcomeModuleChoice;  // a module of tab 2

// The first-run wizard: company data with the administrator's password,
// the optional modules, and a closing page. Finishing stores everything in
// one go (or nothing, when the store refuses a value), marks the set-up as
// completed and emits completed().
//
// Object names: "tabview_setup"; "entry_empresa_nombre", "entry_empresa_rif",
// "entry_empresa_telefono", "entry_empresa_email", "entry_empresa_direccion",
// "entry_admin_password"; "switch_mod_licoreria", "switch_mod_panaderia",
// "switch_mod_restaurante"; "btn_anterior", "btn_siguiente".
class WelcomeModule final : public QWidget {
    Q_OBJECT
  public:
    WelcomeModule(QWidget* parent, DatabaseManager& db);

    // "Siguiente Paso" / "Finalizar Setup".
    void next_step();
    // "Anterior".
    void prev_step();
    // The finish: the name check, the writes, the box, completed().
    void finish_setup();

    QTabWidget* tabview() const { return tabview_; }

  signals:
    // Everything is stored: the program goes on past the wizard (which the
    // receiver may replace at once).
    void completed();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void build_ui();
    QWidget* build_header(QWidget* parent);
    QWidget* build_company_tab();
    // An icon and caption over an entry of the column's width.
    QLayout* build_field(const WelcomeField& field, QWidget* parent);
    QWidget* build_modules_tab();
    // Icon, title, description and the "ACTIVAR" switch of one module.
    QWidget* build_module_tile(const WelcomeModuleChoice& module, QWidget* parent);
    QWidget* build_finish_tab();
    QWidget* build_footer(QWidget* parent);
    void load_config();
    // Tab 1's checks, in order; false after the first warning.
    bool check_company_tab();
    // "Finalizar Setup" in SUCCESS on the last tab, else "Siguiente Paso".
    void set_next_button(bool last_tab);
    QString field_text(const char* key) const;

    DatabaseManager& db_;
    IconRenderer icon_factory_;
    QTabWidget* tabview_ = nullptr;
    QPushButton* btn_anterior_ = nullptr;
    QPushButton* btn_siguiente_ = nullptr;
    // In the order they are written.
    std::vector<std::pair<std::string, QLineEdit*>> entries_;
    std::vector<std::pair<std::string, ToggleSwitch*>> switches_;
};

}  // namespace pos
