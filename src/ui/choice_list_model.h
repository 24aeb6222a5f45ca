#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QAbstractListModel>
#include <QString>

namespace pos {

// One entry of a pick list: the record's id and the text shown for it.
struct Choice {
    std::int64_t id = 0;
    QString text;
};

// A pick list (drop-down or search list) over any number of records: one
// model, no widget per entry. The id of each entry is also its Qt::UserRole.
class ChoiceListModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit ChoiceListModel(QObject* parent = nullptr);

    void set_choices(std::vector<Choice> choices);
    // The id of row `row`; nothing outside the list.
    std::optional<std::int64_t> id_at(int row) const;
    // The first row whose id is `id`, else the first whose text contains
    // `text` (when given); -1 when neither exists.
    int find(std::int64_t id, const QString& text = QString()) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    std::vector<Choice> choices_;
};

}  // namespace pos
