#pragma once

#include <initializer_list>

#include <QString>

class QWidget;

namespace pos {

// The label a form gives a control: its accessible name without a step
// number or a closing colon ("3. Cantidad a Guardar:" -> "Cantidad a Guardar").
QString field_label(const QWidget* control);

// A column a form writes and the control it is typed into.
struct FormField {
    const char* column;
    const QWidget* control;
};

// `message` with the column it names in quotes ('"empresa_nombre"') named
// `label` instead.
QString named_as(QString message, const char* column, const QString& label);

// A store's message with each column it names ('El campo "producto_nombre"')
// named as the form labels the control that feeds it ('El campo "Nombre del
// Producto"'); other text is left as it is.
QString named_as_form(QString message, std::initializer_list<FormField> fields);

}  // namespace pos
