/*
 * Form that creates a category or edits an existing one, depending on whether category_ holds a
 * row. The constructor sets up the window, builds the fields and moves the focus to the name;
 * guardar() then checks the input, writes it to the store and reports the result. Only a confirmed
 * save runs the callback and closes the window.
 */
#include "modules/categories/category_window.h"

#include <utility>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "components/form_fields.h"
#include "core/database_manager.h"
#include "ui/dialogs.h"
#include "ui/theme.h"

namespace pos {
namespace {

constexpr int WIDTH = 450;
constexpr int HEIGHT = 400;
constexpr int FIELD_WIDTH = 300;
// The timer takes the window as its context, so a window destroyed within these 100 ms is not
// touched.
constexpr int FOCUS_DELAY_MS = 100;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CategoryWindow::CategoryWindow(QWidget* parent, DatabaseManager& db,
                               std::optional<CategoryRow> category, Saved on_saved)
    : QWidget(parent), db_(db), category_(std::move(category)), on_saved_(std::move(on_saved)) {
    // is_edit() looks at the member; the `category` parameter has been moved from by now.
    const QString title =
        is_edit() ? QStringLiteral("Editar Categoría") : QStringLiteral("Nueva Categoría");
    // Must come before build_ui(), which takes the card's heading from windowTitle().
    setup_modal_window(this, "category_window", title, WIDTH, HEIGHT);
    build_ui();
    // Once the window manager has shown it, so the typing lands here.
    QTimer::singleShot(FOCUS_DELAY_MS, this, [this] {
        activateWindow();
        entry_nombre_->setFocus(Qt::OtherFocusReason);
    });
}

void CategoryWindow::build_ui() {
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
        make_text(card, windowTitle(), StyleRole::primary_label, 18, true, "lbl_titulo_categoria"),
        0, Qt::AlignHCenter);
    layout->addSpacing(14);

    // Stacks a caption, its entry and a gap, and returns the entry so that the caller can keep the
    // pointer for guardar().
    auto add_field = [&](const QString& caption, const char* name, const QString& hint) {
        layout->addWidget(make_field_label(card, caption), 0, Qt::AlignHCenter);
        QLineEdit* entry = make_field_entry(card, name, caption, hint);
        entry->setFixedWidth(FIELD_WIDTH);
        layout->addWidget(entry, 0, Qt::AlignHCenter);
        layout->addSpacing(10);
        return entry;
    };
    entry_nombre_ = add_field(QStringLiteral("Nombre de la Categoría"), "entry_nombre",
                              QStringLiteral("Ej: Bebidas, Limpieza..."));
    entry_ubicacion_ = add_field(QStringLiteral("Ubicación / Pasillo"), "entry_ubicacion",
                                 QStringLiteral("Ej: Pasillo 4, Estante A..."));
    // A new category leaves both fields empty, so their hints show.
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
    connect(save, &QPushButton::clicked, this, &CategoryWindow::guardar);
    layout->addWidget(save, 0, Qt::AlignHCenter);
}

void CategoryWindow::guardar() {
    // Trimming comes before the check, so "  Bebidas " is saved as "Bebidas" and a name of spaces
    // alone is refused as empty. The location may be left empty.
    const std::string nombre = entry_nombre_->text().trimmed().toStdString();
    const std::string ubicacion = entry_ubicacion_->text().trimmed().toStdString();
    if (nombre.empty()) {
        Dialogs::instance().error(this, QStringLiteral("Error"),
                                  QStringLiteral("El nombre es obligatorio"));
        return;
    }
    // The id comes from the row the window was opened with, so renaming a category updates that
    // same record.
    const Result result = category_
                              ? db_.update_category(category_->categoria_id, nombre, ubicacion)
                              : db_.add_category(nombre, ubicacion);
    // The window stays open with the typed text, so the user can correct it and save again.
    if (!result.ok) {
        Dialogs::instance().error(this, QStringLiteral("Error"), qs(result.message));
        return;
    }
    Dialogs::instance().info(this, QStringLiteral("Éxito"), qs(result.message));
    // Calling an empty std::function would throw, hence the test. It runs before close(), while
    // the window and its callback surely still exist.
    if (on_saved_) on_saved_();
    close();
}

}  // namespace pos
