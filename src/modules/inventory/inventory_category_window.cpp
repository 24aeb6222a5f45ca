/*
 * Edits one category, new or existing, through two line entries and tells its opener once the
 * database has accepted the change. Whether category_ holds a value decides the mode: with one,
 * the entries start filled in, a delete button appears and saving updates that row; without one,
 * saving adds a row. Both actions take the same path: check or confirm, call the database, and on
 * a failed Result show its message and leave the window open with the typed text intact. Success
 * ends in finish(), which closes the window before running the opener's callback.
 */
#include "modules/inventory/inventory_category_window.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/form_fields.h"
#include "core/database_manager.h"
#include "ui/dialogs.h"
#include "ui/theme.h"

namespace pos {
namespace {

constexpr int WIDTH = 400;
constexpr int HEIGHT = 300;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

InventoryCategoryWindow::InventoryCategoryWindow(QWidget* parent, DatabaseManager& db,
                                                 std::optional<CategoryRow> category, Done on_saved,
                                                 Done on_deleted)
    : QWidget(parent),
      db_(db),
      category_(std::move(category)),
      on_saved_(std::move(on_saved)),
      on_deleted_(std::move(on_deleted)) {
    // The title asks is_edit(), which reads the member: the parameter has already been moved from.
    setup_modal_window(
        this, "inventory_category_window",
        is_edit() ? QStringLiteral("Gestión de Categoría") : QStringLiteral("Nueva Categoría"),
        WIDTH, HEIGHT);
    build_ui();
}

void InventoryCategoryWindow::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 20, 25, 20);
    layout->setSpacing(6);

    const QString name_caption = QStringLiteral("Nombre Categoría:");
    layout->addWidget(make_field_label(this, name_caption));
    entry_nombre_ = make_field_entry(this, "entry_nombre_categoria", name_caption);
    layout->addWidget(entry_nombre_);
    layout->addSpacing(8);
    const QString place_caption = QStringLiteral("Ubicación / Pasillo:");
    layout->addWidget(make_field_label(this, place_caption));
    entry_ubicacion_ = make_field_entry(this, "entry_ubicacion", place_caption);
    layout->addWidget(entry_ubicacion_);
    if (category_) {
        entry_nombre_->setText(qs(category_->categoria_nombre));
        entry_ubicacion_->setText(qs(category_->categoria_ubicacion));
    }
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout();
    // Only an existing category has an id to delete. The stretch that follows keeps Guardar at the
    // right edge in both modes.
    if (category_) {
        auto* eliminar = Theme::make_button(this, {.text = QStringLiteral("Eliminar"),
                                                   .role = StyleRole::danger_button,
                                                   .object_name = "btn_eliminar",
                                                   .width = 120,
                                                   .height = 40});
        connect(eliminar, &QPushButton::clicked, this, &InventoryCategoryWindow::eliminar);
        buttons->addWidget(eliminar);
    }
    buttons->addStretch(1);
    auto* guardar = Theme::make_button(this, {.text = QStringLiteral("Guardar"),
                                              .role = StyleRole::success_button,
                                              .object_name = "btn_guardar",
                                              .width = 120,
                                              .height = 40});
    connect(guardar, &QPushButton::clicked, this, &InventoryCategoryWindow::guardar);
    buttons->addWidget(guardar);
    layout->addLayout(buttons);
}

void InventoryCategoryWindow::finish(const Done& then) {
    const Done after = then;  // the window goes with its members
    close();
    // Calling an empty std::function throws, so an opener that passed no callback is skipped here.
    if (after) after();
}

void InventoryCategoryWindow::guardar() {
    // Trimming comes before the empty check, so "  Bebidas " is saved as "Bebidas" and a name of
    // blanks alone is refused. The location has no such check and may be empty.
    const std::string nombre = entry_nombre_->text().trimmed().toStdString();
    const std::string ubicacion = entry_ubicacion_->text().trimmed().toStdString();
    if (nombre.empty()) {
        Dialogs::instance().warning(this, QStringLiteral("Error"),
                                    QStringLiteral("Nombre requerido"));
        return;
    }
    // The id comes from the category the window was opened with, so a changed name renames that
    // row and adds no second one.
    const Result result = category_
                              ? db_.update_category(category_->categoria_id, nombre, ubicacion)
                              : db_.add_category(nombre, ubicacion);
    if (!result.ok) {
        Dialogs::instance().error(this, QStringLiteral("Error"), qs(result.message));
        return;
    }
    // This stays the last statement, since closing may take the window and its members with it.
    finish(on_saved_);
}

void InventoryCategoryWindow::eliminar() {
    // The method is public, so it can be called without the button; reading an empty optional
    // below would be undefined.
    if (!category_) return;
    if (!Dialogs::instance().ask_yes_no(
            this, QStringLiteral("Confirmar"),
            QStringLiteral("¿Eliminar categoría? Los productos quedarán sin categoría.")))
        return;
    const Result result = db_.delete_category(category_->categoria_id);
    if (!result.ok) {
        Dialogs::instance().error(this, QStringLiteral("Error"), qs(result.message));
        return;
    }
    finish(on_deleted_);
}

}  // namespace pos
