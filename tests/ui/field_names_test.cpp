/*
 * Checks how a widget's accessible name becomes the label shown to the user, and how that label
 * replaces a quoted column name in an error message. The first test feeds names through label_of;
 * the second builds a small form and maps columns to its widgets.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "ui/field_names.h"

namespace pos {
namespace {

QString label_of(const char* accessible) {
    QLineEdit entry;
    entry.setAccessibleName(QString::fromUtf8(accessible));
    return field_label(&entry);
}

TEST(FieldNames, TheLabelIsTheAccessibleNameWithoutStepOrColon) {
    EXPECT_EQ(label_of("Monto a Abonar ($):"), "Monto a Abonar ($)");
    // Both ends are trimmed here: the step "3. " and the closing colon go.
    EXPECT_EQ(label_of("3. Cantidad a Guardar:"), "Cantidad a Guardar");
    EXPECT_EQ(label_of(" Stock Actual "), "Stock Actual");
    // The dots in "R.I.F." do not make it a step number, so the name stays whole.
    EXPECT_EQ(label_of("R.I.F. o Identificación Fiscal"), "R.I.F. o Identificación Fiscal");
    EXPECT_EQ(label_of("Tasa del Día (Bs/$)"), "Tasa del Día (Bs/$)");
}

TEST(FieldNames, OnlyTheQuotedColumnsOfTheFormAreRenamed) {
    QWidget form;
    // The form is the parent and deletes both widgets, so the pointers in `fields` are good while
    // `form` lives.
    auto* nombre = new QLineEdit(&form);
    nombre->setAccessibleName(QStringLiteral("Nombre del Producto"));
    auto* unidad = new QComboBox(&form);
    unidad->setAccessibleName(QStringLiteral("Unidad Medida"));
    const std::initializer_list<FormField> fields = {{"producto_nombre", nombre},
                                                     {"producto_tipo_unidad", unidad}};
    // Just the name between the quotes changes; the quotes and the rest of the sentence stay.
    EXPECT_EQ(named_as_form(QStringLiteral("El campo \"producto_nombre\" admite como máximo 255 "
                                           "caracteres"),
                            fields),
              "El campo \"Nombre del Producto\" admite como máximo 255 caracteres");
    EXPECT_EQ(named_as_form(QStringLiteral("El campo \"producto_tipo_unidad\" no admite ese valor"),
                            fields),
              "El campo \"Unidad Medida\" no admite ese valor");
    // A column of another form, an unquoted mention and other text stay.
    for (const char* kept : {"El campo \"producto_codigo\" está fuera de rango",
                             "producto_nombre duplicado", "Stock insuficiente"})
        EXPECT_EQ(named_as_form(QString::fromUtf8(kept), fields), QString::fromUtf8(kept));
}

}  // namespace
}  // namespace pos
