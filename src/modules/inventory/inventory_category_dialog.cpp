/*
 * Runs the small form that creates a category, or edits and deletes an existing one. Whether
 * category_ holds a row decides the title, the filled-in fields, the presence of the "Eliminar"
 * button, and whether guardar updates or adds. Both actions call the database directly and look at
 * the Result: a failure is shown and the form stays open, while a success closes it and then emits
 * saved or deleted, which the opener uses to refresh itself.
 */
#include "modules/inventory/inventory_category_dialog.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/database_manager.h"
#include "ui/dialogs.h"
#include "ui/field_names.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

constexpr int WIDTH = 400;
constexpr int HEIGHT = 300;

}  // namespace

// The title reads `category` while the base class is being built, which happens before any member
// is initialised, so the later move into category_ cannot empty it too early.
InventoryCategoryDialog::InventoryCategoryDialog(QWidget* parent, DatabaseManager& db,
                                                 std::optional<CategoryRow> category)
    : ModalDialog(
          parent, "inventory_category_window",
          category ? QStringLiteral("Gestión de Categoría") : QStringLiteral("Nueva Categoría"),
          WIDTH, HEIGHT),
      db_(db),
      category_(std::move(category)) {
    build_ui();
}

void InventoryCategoryDialog::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 20, 25, 20);
    layout->setSpacing(6);

    // Stacks a caption over its entry and hands the entry back, so the caller can keep the pointer
    // that guardar reads from.
    auto add_field = [&](const QString& caption, const char* name) {
        layout->addWidget(
            make_label(this, caption, StyleRole::text_label, Theme::FONT_SIZE_NORMAL, true));
        QLineEdit* entry = make_entry(this, name, caption);
        layout->addWidget(entry);
        return entry;
    };
    entry_nombre_ = add_field(QStringLiteral("Nombre Categoría:"), "entry_nombre_categoria");
    layout->addSpacing(8);
    entry_ubicacion_ = add_field(QStringLiteral("Ubicación / Pasillo:"), "entry_ubicacion");
    if (category_) {
        entry_nombre_->setText(qs(category_->categoria_nombre));
        entry_ubicacion_->setText(qs(category_->categoria_ubicacion));
    }
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout();
    if (category_) {
        auto* eliminar = Theme::make_button(this, {.text = QStringLiteral("Eliminar"),
                                                   .role = StyleRole::danger_button,
                                                   .object_name = "btn_eliminar",
                                                   .width = 120,
                                                   .height = 40});
        connect(eliminar, &QPushButton::clicked, this, &InventoryCategoryDialog::eliminar);
        buttons->addWidget(eliminar);
    }
    // The stretch holds "Guardar" at the right edge whether or not "Eliminar" stands on the left.
    buttons->addStretch(1);
    auto* guardar = Theme::make_button(this, {.text = QStringLiteral("Guardar"),
                                              .role = StyleRole::success_button,
                                              .object_name = "btn_guardar",
                                              .width = 120,
                                              .height = 40});
    connect(guardar, &QPushButton::clicked, this, &InventoryCategoryDialog::guardar);
    buttons->addWidget(guardar);
    layout->addLayout(buttons);
}

void InventoryCategoryDialog::guardar() {
    // Both texts are trimmed before the check, so a name of three blanks becomes "" and stops at
    // the warning without reaching the database. The location may stay empty.
    const std::string nombre = us(entry_nombre_->text().trimmed());
    const std::string ubicacion = us(entry_ubicacion_->text().trimmed());
    if (nombre.empty()) {
        Dialogs::instance().warning(this, QStringLiteral("Error"),
                                    QStringLiteral("Nombre requerido"));
        return;
    }
    // An update finds its row by the stored id, so the name itself can change.
    const Result result = category_
                              ? db_.update_category(category_->categoria_id, nombre, ubicacion)
                              : db_.add_category(nombre, ubicacion);
    if (!result.ok) {
        Dialogs::instance().error(
            this, QStringLiteral("Error"),
            named_as_form(qs(result.message), {{"categoria_nombre", entry_nombre_},
                                               {"categoria_ubicacion", entry_ubicacion_}}));
        return;
    }
    // Closed first: the screen behind rebuilds what showed the window. The
    // deletion closing asks for waits for the event loop.
    close();
    emit saved();
}

void InventoryCategoryDialog::eliminar() {
    // The method is public, and a new category has no id to delete.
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
    // Same order as in guardar: the window is closed before the receiver starts rebuilding.
    close();
    emit deleted();
}

}  // namespace pos
