#pragma once

#include <optional>

#include <QString>

#include "core/base/typed_number.h"

class QLineEdit;

namespace pos {

// The amount, price, rate or quantity typed into `entry`, read by the one
// rule (read_typed) under the entry's label, no lower than `floor` and no
// higher than `most`. A refusal is shown in a warning box "Atención" and the
// entry gets the focus back with its text selected, ready to be typed over.
std::optional<Money> read_money_entry(QLineEdit* entry, NumberFloor floor = NumberFloor::zero,
                                      std::optional<Money> most = std::nullopt);
std::optional<Quantity> read_quantity_entry(QLineEdit* entry,
                                            NumberFloor floor = NumberFloor::above_zero,
                                            std::optional<Quantity> most = std::nullopt);
std::optional<Rate> read_rate_entry(QLineEdit* entry);  // above 0

// The quantity typed so far, for a figure that follows the typing, by the
// same rule but without a word: nothing while it is no number yet.
std::optional<Quantity> quantity_so_far(const QLineEdit* entry);

}  // namespace pos
