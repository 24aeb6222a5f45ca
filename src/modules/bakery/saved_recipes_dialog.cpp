/*
 * Lists the stored recipes as cards and lets the user filter, load or delete them. Every change
 * passes through refresh(), which reads the recipes from the database, applies the filter and
 * replaces the model's rows. Clicks on a card come from the delegate as an index, whose row is
 * looked up in those same filtered rows. Loading is left to the caller's callback, while deletion
 * is done here after a confirmation.
 */
#include "modules/bakery/saved_recipes_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include "core/database_manager.h"
#include "modules/bakery/recipe_card_delegate.h"
#include "modules/bakery/recipe_summary_model.h"
#include "ui/dialogs.h"
#include "ui/form_widgets.h"
#include "ui/theme.h"

namespace pos {

SavedRecipesDialog::SavedRecipesDialog(QWidget* parent, DatabaseManager& db, OnLoad on_load)
    : QWidget(parent), db_(db), on_load_(std::move(on_load)) {
    prepare_modal(this, "dialogo_recetas", QStringLiteral("Gestión de Recetas"), 700, 500);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 20, 25, 20);
    layout->setSpacing(12);

    QLabel* heading = Theme::make_label(this, QStringLiteral("Recetas Guardadas"),
                                        StyleRole::primary_label, 20, true);
    heading->setObjectName(QStringLiteral("lbl_recetas_guardadas"));
    layout->addWidget(heading, 0, Qt::AlignLeft);

    filter_ = make_entry(this, "entry_filtrar_recetas", QStringLiteral("Filtrar por nombre..."));
    filter_->setPlaceholderText(QStringLiteral("Filtrar por nombre..."));
    layout->addWidget(filter_);

    empty_ = Theme::make_label(this, QStringLiteral("No hay recetas guardadas."),
                               StyleRole::muted_label, Theme::FONT_SIZE_NORMAL);
    empty_->setObjectName(QStringLiteral("lbl_sin_recetas"));
    empty_->setAlignment(Qt::AlignCenter);
    layout->addWidget(empty_);

    model_ = new RecipeSummaryModel(this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("lista_recetas"));
    list_->setAccessibleName(QStringLiteral("Recetas Guardadas"));
    list_->setModel(model_);
    list_->setMouseTracking(true);
    // Nothing can be selected, so a card acts only through its two buttons.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Theme::set_role(list_, StyleRole::card);
    // setItemDelegate() does not take ownership; having list_ as parent is what gets the delegate
    // deleted.
    auto* cards = new RecipeCardDelegate(list_);
    list_->setItemDelegate(cards);
    layout->addWidget(list_, 1);

    connect(filter_, &QLineEdit::textEdited, this, &SavedRecipesDialog::refresh);
    connect(cards, &RecipeCardDelegate::load_clicked, this,
            [this](const QModelIndex& i) { cargar(i.row()); });
    connect(cards, &RecipeCardDelegate::delete_clicked, this,
            [this](const QModelIndex& i) { eliminar(i.row()); });
    // Uses filter_, model_, empty_ and list_, so it can run only once all four are set.
    refresh();

    show();
    activateWindow();
    filter_->setFocus();
}

void SavedRecipesDialog::refresh() {
    // The full list is kept apart from the filtered one because the two answer different questions
    // below: what to show, and whether anything is stored at all.
    const std::vector<RecetaResumen> all = db_.get_all_recetas();
    const QString wanted = filter_->text().toLower();
    std::vector<RecetaResumen> shown;
    for (const RecetaResumen& r : all)
        if (QString::fromStdString(r.receta_nombre).toLower().contains(wanted)) shown.push_back(r);
    model_->set_rows(std::move(shown));
    // Depends on all, not on the filtered rows: a filter that matches nothing leaves an empty list
    // on screen, not the "no recipes" label.
    empty_->setVisible(all.empty());
    list_->setVisible(!all.empty());
}

void SavedRecipesDialog::cargar(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    // Copied, because a refresh() during the callback would replace the vector this row lives in.
    const RecetaResumen receta = model_->rows()[static_cast<std::size_t>(row)];
    // Closes only if there is a callback and it reports success.
    if (on_load_ && on_load_(receta)) close();
}

void SavedRecipesDialog::eliminar(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    // The copy ties the question and the deletion to the same recipe, even if the model's rows
    // change in between.
    const RecetaResumen receta = model_->rows()[static_cast<std::size_t>(row)];
    Dialogs& dialogs = Dialogs::instance();
    if (!dialogs.ask_yes_no(this, QStringLiteral("Confirmar"),
                            QStringLiteral("¿Eliminar receta de %1?")
                                .arg(QString::fromStdString(receta.receta_nombre))))
        return;
    const Result r = db_.delete_receta(receta.receta_id);
    if (!r.ok) dialogs.error(this, QStringLiteral("Error"), QString::fromStdString(r.message));
    // Runs after a failed deletion too, so the list shows what is actually stored.
    refresh();
}

}  // namespace pos
