#pragma once

#include <QWidget>
#include <functional>
#include "core/records/bakery_rows.h"
#include "ui/modal_dialog.h"

class QLabel;
class QLineEdit;
class QListView;

namespace pos {

class DatabaseManager;
class RecipeSummaryModel;

// "Gestión de Recetas": the saved recipes under a name filter, each card
// with "✎ Cargar" (chosen(): the receiver loads the recipe and closes the
// window, or leaves it open when it could not) and "🗑" (deleted()). The
// list is read afresh whenever the filter changes or a recipe is deleted.
class SavedRecipesDialog final : public ModalDialog {
    Q_OBJECT
  public:
    // Centred over the application; the caller opens it.
    SavedRecipesDialog(QWidget* parent, DatabaseManager& db);

    QLineEdit* filter_entry() const { return filter_; }
    QListView* list() const { return list_; }
    RecipeSummaryModel* model() const { return model_; }
    QLabel* empty_label() const { return empty_; }

    void refresh();
    void cargar(int row);
    void eliminar(int row);

  signals:
    void chosen(const pos::RecetaResumen& receta);

  private:
    DatabaseManager& db_;
    RecipeSummaryModel* model_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* empty_ = nullptr;
};

}  // namespace pos
