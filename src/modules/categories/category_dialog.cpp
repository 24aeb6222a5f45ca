/*
 * Builds a small form for one category and writes it to the store. The optional row given at
 * construction decides the title, the prefilled texts and whether guardar() updates or adds. A
 * refused save leaves the window open with what was typed; an accepted one reports, emits saved()
 * and closes, in that order.
 */
#include "modules/categories/category_dialog.h"

#include <utility>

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

constexpr int WIDTH = 450;
constexpr int HEIGHT = 400;
constexpr int FIELD_WIDTH = 300;

}  // namespace

// The base class is initialised before the members, so the title still tests `category` before it
// is moved into category_. Code after that has to read the member.
CategoryDialog::CategoryDialog(QWidget* parent, DatabaseManager& db,
                               std::optional<CategoryRow> category)
    : ModalDialog(parent, "category_window",
                  category ? QStringLiteral("Editar Categoría") : QStringLiteral("Nueva Categoría"),
                  WIDTH, HEIGHT),
      db_(db),
      category_(std::move(category)) {
    // Has to run before the focus call, because entry_nombre_ is null until the form is built.
    build_ui();
    // The typing lands here once the window is shown.
    focus_soon(entry_nombre_);
}

void CategoryDialog::build_ui() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* card = new QWidget(this);
    card->setObjectName("category_card");
    Theme::apply_card_style(card);
    outer->addWidget(card);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(30, 25, 30, 25);
    layout->setSpacing(6);
    layout->setAlignment(Qt::AlignHCenter);
    layout->addWidget(
        make_label(card, windowTitle(), StyleRole::primary_label, 18, true, "lbl_titulo_categoria"),
        0, Qt::AlignHCenter);
    layout->addSpacing(14);

    // Adds caption, entry and gap as one block and hands the entry back, so the caller can keep it
    // for prefilling and saving.
    auto add_field = [&](const QString& caption, const char* name, const QString& hint) {
        layout->addWidget(
            make_label(card, caption, StyleRole::text_label, Theme::FONT_SIZE_NORMAL, true), 0,
            Qt::AlignHCenter);
        QLineEdit* entry = make_entry(card, name, caption, QString(), FIELD_WIDTH);
        entry->setPlaceholderText(hint);
        layout->addWidget(entry, 0, Qt::AlignHCenter);
        layout->addSpacing(10);
        return entry;
    };
    entry_nombre_ = add_field(QStringLiteral("Nombre de la Categoría"), "entry_nombre",
                              QStringLiteral("Ej: Bebidas, Limpieza..."));
    entry_ubicacion_ = add_field(QStringLiteral("Ubicación / Pasillo"), "entry_ubicacion",
                                 QStringLiteral("Ej: Pasillo 4, Estante A..."));
    // For a new category both entries stay empty, which is what keeps their placeholder hints
    // visible.
    if (category_) {
        entry_nombre_->setText(qs(category_->categoria_nombre));
        entry_ubicacion_->setText(qs(category_->categoria_ubicacion));
    }
    layout->addStretch(1);

    auto* save = Theme::make_button(card, {.text = QStringLiteral("GUARDAR CATEGORÍA"),
                                           .role = StyleRole::success_button,
                                           .object_name = "btn_guardar_categoria",
                                           .width = FIELD_WIDTH,
                                           .height = 45});
    connect(save, &QPushButton::clicked, this, &CategoryDialog::guardar);
    layout->addWidget(save, 0, Qt::AlignHCenter);
}

void CategoryDialog::guardar() {
    // Trimmed before the check, so a name of three spaces counts as empty and "  Bebidas " is
    // stored as "Bebidas". The location has no such check here and may go to the store empty.
    const std::string nombre = us(entry_nombre_->text().trimmed());
    const std::string ubicacion = us(entry_ubicacion_->text().trimmed());
    if (nombre.empty()) {
        Dialogs::instance().error(this, QStringLiteral("Error"),
                                  QStringLiteral("El nombre es obligatorio"));
        return;
    }
    // The id comes from the row the window was opened with, so changing the name still updates the
    // same record.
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
    Dialogs::instance().info(this, QStringLiteral("Éxito"), qs(result.message));
    // Emitted before close(), since closing deletes the window. Nothing after close() may rely on
    // it.
    emit saved();
    close();
}

}  // namespace pos
