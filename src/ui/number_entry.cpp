/*
 * Reads the numbers typed into form entries. The three read_ functions share read_kind, which
 * parses, warns and hands the focus back, while quantity_so_far parses and drops the refusal.
 */
#include "ui/number_entry.h"

#include <string>

#include <QLineEdit>

#include "ui/dialogs.h"
#include "ui/field_names.h"
#include "ui/screen_kit.h"

namespace pos {
namespace {

template <class T>
std::optional<T> read_kind(QLineEdit* entry, NumberFloor floor, std::optional<T> most) {
    const std::string label = us(field_label(entry));
    const TypedNumber<T> typed = read_typed(us(entry->text()), NumberField<T>{label, floor, most});
    // The test is on the optional, not on the number, so an accepted 0 is returned too.
    if (typed.value) return typed.value;
    Dialogs::instance().warning(entry, QStringLiteral("Atención"), qs(typed.refusal));
    entry->setFocus(Qt::OtherFocusReason);
    entry->selectAll();
    return std::nullopt;
}

}  // namespace

std::optional<Money> read_money_entry(QLineEdit* entry, NumberFloor floor,
                                      std::optional<Money> most) {
    return read_kind(entry, floor, most);
}

std::optional<Quantity> read_quantity_entry(QLineEdit* entry, NumberFloor floor,
                                            std::optional<Quantity> most) {
    return read_kind(entry, floor, most);
}

std::optional<Quantity> quantity_so_far(const QLineEdit* entry) {
    // The label stays empty because the refusal text is not used here.
    return read_typed(us(entry->text()), NumberField<Quantity>{{}, NumberFloor::any}).value;
}

std::optional<Rate> read_rate_entry(QLineEdit* entry) {
    // Rate is spelled out since std::nullopt gives the compiler nothing to deduce T from.
    return read_kind<Rate>(entry, NumberFloor::above_zero, std::nullopt);
}

}  // namespace pos
