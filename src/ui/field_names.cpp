/*
 * Rewords a message that names database columns so that it uses the labels a form shows, taken
 * from the controls' accessible names.
 */
#include "ui/field_names.h"

#include <QRegularExpression>
#include <QWidget>

namespace pos {

QString field_label(const QWidget* control) {
    QString label = control->accessibleName().trimmed();
    // Just one colon is cut, and the last trim removes a space before it: "Precio :" becomes
    // "Precio".
    if (label.endsWith(QLatin1Char(':'))) label.chop(1);
    // A form's step number is no part of the field's name.
    static const QRegularExpression STEP(QStringLiteral("^\\d+\\.\\s+"));
    label.remove(STEP);
    return label.trimmed();
}

QString named_as(QString message, const char* column, const QString& label) {
    const QChar quote = QLatin1Char('"');
    // The quotes belong to the search, so "nombre" leaves "producto_nombre" alone.
    return message.replace(quote + QLatin1String(column) + quote, quote + label + quote);
}

QString named_as_form(QString message, std::initializer_list<FormField> fields) {
    for (const FormField& f : fields) message = named_as(message, f.column, field_label(f.control));
    return message;
}

}  // namespace pos
