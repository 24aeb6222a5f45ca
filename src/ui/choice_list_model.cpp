/*
 * Holds a vector of id and text pairs and serves it to Qt views as a flat list. Replacing the list
 * happens inside a model reset, so attached views drop their old rows.
 */
#include "ui/choice_list_model.h"

namespace pos {

ChoiceListModel::ChoiceListModel(QObject* parent) : QAbstractListModel(parent) {}

void ChoiceListModel::set_choices(std::vector<Choice> choices) {
    beginResetModel();
    choices_ = std::move(choices);
    endResetModel();
}

std::optional<std::int64_t> ChoiceListModel::id_at(int row) const {
    // With 3 entries, row 3 and row -1 both yield nothing.
    if (row < 0 || row >= rowCount()) return std::nullopt;
    return choices_[static_cast<std::size_t>(row)].id;
}

int ChoiceListModel::find(std::int64_t id, const QString& text) const {
    // Ids are tried over the whole list first, so a text match never beats an id match further
    // down.
    for (std::size_t i = 0; i < choices_.size(); ++i)
        if (choices_[i].id == id) return static_cast<int>(i);
    if (text.isEmpty()) return -1;
    for (std::size_t i = 0; i < choices_.size(); ++i)
        if (choices_[i].text.contains(text)) return static_cast<int>(i);
    return -1;
}

int ChoiceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(choices_.size());
}

QVariant ChoiceListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Choice& c = choices_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return c.text;
    if (role == Qt::UserRole) return QVariant::fromValue<qlonglong>(c.id);
    return {};
}

}  // namespace pos
