#pragma once

#include <functional>

#include <QWidget>

#include "core/records/bakery_rows.h"

class QLabel;
class QLineEdit;
class QListView;

namespace pos {

class DatabaseManager;
class RecipeSummaryModel;

// "Gestión de Recetas": the saved recipes under a name filter, each card
// with "✎ Cargar" and "🗑". The list is read afresh whenever the filter
// changes or a recipe is deleted.
class SavedRecipesDialog final : public QWidget {
    Q_OBJECT
  public:
    // Loads the recipe onto the screen; false when it could not (the
    // window then stays open).
    using OnLoad = std::function<bool(const RecetaResumen&)>;

    // Shows itself at once, application-modal, centred; does not block.
    SavedRecipesDialog(QWidget* parent, DatabaseManager& db, OnLoad on_load);

    QLineEdit* filter_entry() const { return filter_; }
    QListView* list() const { return list_; }
    RecipeSummaryModel* model() const { return model_; }
    QLabel* empty_label() const { return empty_; }

    void refresh();
    void cargar(int row);
    void eliminar(int row);

  private:
    DatabaseManager& db_;
    OnLoad on_load_;
    RecipeSummaryModel* model_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* empty_ = nullptr;
};

}  // namespace pos
