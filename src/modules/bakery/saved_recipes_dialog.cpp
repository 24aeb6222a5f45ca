/*
 * Lists the saved recipes as cards under a name filter and lets one be chosen or deleted.
 * refresh() is the single place that fills the list: it reads the recipes from the database, keeps
 * the matching ones and decides whether the list or the "none saved" label shows. The card
 * delegate reports clicks by index, and cargar() and eliminar() take the row from it and look the
 * recipe up in the model. Loading is left to whoever receives chosen(), but deletion is done here,
 * after a question.
 */
#include "modules/bakery/saved_recipes_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include "components/product_catalogue.h"
#include "core/database_manager.h"
#include "modules/bakery/recipe_card_delegate.h"
#include "modules/bakery/recipe_summary_model.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

SavedRecipesDialog::SavedRecipesDialog(QWidget* parent, DatabaseManager& db)
    : ModalDialog(parent, "dialogo_recetas", QStringLiteral("Gestión de Recetas"), 700, 500),
      db_(db) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 20, 25, 20);
    layout->setSpacing(12);

    layout->addWidget(make_label(this, QStringLiteral("Recetas Guardadas"),
                                 StyleRole::primary_label, 20, true, "lbl_recetas_guardadas"),
                      0, Qt::AlignLeft);

    filter_ = make_entry(this, "entry_filtrar_recetas", QStringLiteral("Filtrar por nombre..."));
    filter_->setPlaceholderText(QStringLiteral("Filtrar por nombre..."));
    layout->addWidget(filter_);

    empty_ = make_label(this, QStringLiteral("No hay recetas guardadas."), StyleRole::muted_label,
                        Theme::FONT_SIZE_NORMAL, false, "lbl_sin_recetas");
    empty_->setAlignment(Qt::AlignCenter);
    layout->addWidget(empty_);

    model_ = new RecipeSummaryModel(this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("lista_recetas"));
    list_->setAccessibleName(QStringLiteral("Recetas Guardadas"));
    list_->setModel(model_);
    list_->setMouseTracking(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Theme::set_role(list_, StyleRole::card);
    auto* cards = new RecipeCardDelegate(list_);
    list_->setItemDelegate(cards);
    layout->addWidget(list_, 1);

    // refresh() takes no text and reads the entry itself, so typing, the first fill and a deletion
    // all apply the same filter.
    connect(filter_, &QLineEdit::textEdited, this, &SavedRecipesDialog::refresh);
    // Only the row number is passed on: the index itself would not survive the next set_rows().
    connect(cards, &RecipeCardDelegate::load_clicked, this,
            [this](const QModelIndex& i) { cargar(i.row()); });
    connect(cards, &RecipeCardDelegate::delete_clicked, this,
            [this](const QModelIndex& i) { eliminar(i.row()); });
    refresh();
    focus_soon(filter_);
}

// Each call reads the whole list, so recipes changed elsewhere show up at the next keystroke. Both
// sides are folded before the comparison, which makes the search blind to case and accents.
void SavedRecipesDialog::refresh() {
    const std::vector<RecetaResumen> all = db_.get_all_recetas();
    const std::string wanted = fold_search_key(us(filter_->text()));
    std::vector<RecetaResumen> shown;
    for (const RecetaResumen& r : all)
        if (fold_search_key(r.receta_nombre).find(wanted) != std::string::npos) shown.push_back(r);
    model_->set_rows(std::move(shown));
    // Decided by `all`, not by `shown`: with three recipes saved and a filter that matches none,
    // the list stays visible but empty, since saying that no recipes exist would be untrue.
    empty_->setVisible(all.empty());
    list_->setVisible(!all.empty());
}

void SavedRecipesDialog::cargar(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    // Copied: a receiver may close (and so delete) this window.
    const RecetaResumen receta = model_->rows()[static_cast<std::size_t>(row)];
    emit chosen(receta);
}

void SavedRecipesDialog::eliminar(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    // A copy, so that name and id remain those of the clicked card whatever happens to the model's
    // rows while the question is open.
    const RecetaResumen receta = model_->rows()[static_cast<std::size_t>(row)];
    Dialogs& dialogs = Dialogs::instance();
    // Any answer but yes leaves before the database is touched.
    if (!dialogs.ask_yes_no(
            this, QStringLiteral("Confirmar"),
            QStringLiteral("¿Eliminar receta de %1?").arg(qs(receta.receta_nombre))))
        return;
    const Result r = db_.delete_receta(receta.receta_id);
    if (r.ok)
        emit deleted();
    else
        dialogs.error(this, QStringLiteral("Error"), qs(r.message));
    // Runs after a failure too, so the cards show what the database holds and not what the click
    // was meant to achieve.
    refresh();
}

}  // namespace pos
