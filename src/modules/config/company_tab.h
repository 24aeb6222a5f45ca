#pragma once

#include <string>
#include <vector>

#include <QWidget>

#include "core/db/db_value.h"

class QLineEdit;

namespace pos {

class DatabaseManager;
class IconRenderer;

// "Datos de Empresa": the company's data and a new administrator password.
//
// Object names: "entry_<key>" for each field (entry_empresa_nombre, ...,
// entry_admin_password), "btn_actualizar_perfil".
class CompanyTab final : public QWidget {
    Q_OBJECT
  public:
    CompanyTab(QWidget* parent, DatabaseManager& db, IconRenderer& icons, const RowRecord& config);

    // Writes every field; says which the store refused, if any.
    void guardar_perfil();

  private:
    struct Field {
        std::string key;
        QLineEdit* entry;
        QString label;
    };

    void build_ui(IconRenderer& icons, const RowRecord& config);

    DatabaseManager& db_;
    std::vector<Field> fields_;
    QLineEdit* password_entry_ = nullptr;
};

}  // namespace pos
