#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include "core/db/db_value.h"

class QButtonGroup;

namespace pos {

class DatabaseManager;

// "Ajustes Avanzados": which rate the sales use ("BCV", "USDT", "EURO").
//
// Object names: "seg_tasa" (the segmented choice), "seg_tasa_BCV",
// "seg_tasa_USDT", "seg_tasa_EURO".
class AdvancedTab final : public QWidget {
    Q_OBJECT
  public:
    AdvancedTab(QWidget* parent, DatabaseManager& db, const RowRecord& config,
                std::function<void(const QString&)> change_tasa_preference);

    // Hands the choice on, then shows what is stored (a refused choice does
    // not stay selected).
    void elegir_tasa(const QString& value);

  private:
    void build_ui(const RowRecord& config);
    void select(const QString& value);

    DatabaseManager& db_;
    std::function<void(const QString&)> change_tasa_preference_;
    QButtonGroup* group_ = nullptr;
};

}  // namespace pos
