/*
 * Asks for one quantity in a small window whose button and Return key both end in confirmar(),
 * which checks the entry, emits the value and closes, leaving it to the receiver to add it to a
 * recipe.
 */
#include "modules/bakery/ingredient_quantity_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs.h"
#include "ui/form_widgets.h"
#include "ui/number_entry.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

IngredientQuantityDialog::IngredientQuantityDialog(QWidget* parent, const ProductRow& product)
    : ModalDialog(parent, "dialogo_cantidad_insumo",
                  QStringLiteral("Cantidad de %1").arg(qs(product.nombre)), 350, 250) {
    const QString nombre = qs(product.nombre);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 15);
    layout->setSpacing(6);

    add_label_lines(this, layout,
                    {
                        {QStringLiteral("Ingresar Cantidad"), StyleRole::primary_label, 16, true,
                         "lbl_ingresar_cantidad"},
                        {QStringLiteral("Producto: %1").arg(nombre), StyleRole::text_label, 12,
                         false, "lbl_producto"},
                        {QStringLiteral("Unidad: %1").arg(qs(product.unidad)),
                         StyleRole::info_label, 11, true, "lbl_unidad"},
                    });

    // Starts empty, so a quantity has to be typed before Return or the button can do anything. The
    // window's title is also the entry's accessible name, which tells a screen reader whose
    // quantity is wanted.
    entry_ = make_entry(this, "entry_cantidad_insumo", windowTitle(), QString(), 200, true);
    entry_->setFont(Theme::font(18, true));
    layout->addWidget(entry_, 0, Qt::AlignHCenter);

    QPushButton* ok = Theme::make_button(this, {.text = QStringLiteral("Confirmar y Agregar"),
                                                .role = StyleRole::success_button,
                                                .object_name = "btn_confirmar_insumo",
                                                .height = 45});
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &IngredientQuantityDialog::confirmar);
    connect(entry_, &QLineEdit::returnPressed, this, &IngredientQuantityDialog::confirmar);
    focus_soon(entry_);
}

void IngredientQuantityDialog::confirmar() {
    // Zero is refused as well as a negative number, and MAX_QUANTITY is the upper limit. An empty
    // result returns before the signal, so a receiver gets checked values only.
    const auto cantidad = read_quantity_entry(entry_, NumberFloor::above_zero, MAX_QUANTITY);
    if (!cantidad) return;
    // Emitted before close(), so a directly connected receiver runs while the window is still
    // open.
    emit chosen(*cantidad);
    close();
}

}  // namespace pos
