#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QString>

#include "core/records/client_rows.h"

namespace pos {

// The debtors of the last load, largest debt first, narrowed by the search
// text: a debtor shows when the text (case ignored) occurs in the name or
// the document. One row per shown debtor; the card delegate draws it.
class DebtorListModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    // Beside Qt::DisplayRole (the name): the debt as money text, the id.
    enum Role { DeudaTextRole = Qt::UserRole + 1, ClienteIdRole };

    explicit DebtorListModel(QObject* parent = nullptr);

    // All debtors of a load; the filter stays.
    void set_debtors(std::vector<DeudorRow> debtors);
    void set_filter(const QString& text);

    const std::vector<DeudorRow>& debtors() const { return debtors_; }
    // The debtor of a load with that id, shown or not; nullptr when none.
    const DeudorRow* find(std::int64_t cliente_id) const;
    // The shown row of that client, -1 when it is filtered out or missing.
    int row_of(std::int64_t cliente_id) const;
    // The sum of every debtor's debt, whatever the filter.
    Money total() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    void rebuild();
    bool matches(const DeudorRow& debtor) const;

    std::vector<DeudorRow> debtors_;
    std::vector<std::size_t> shown_;  // indexes into debtors_
    QString filter_;
};

}  // namespace pos
