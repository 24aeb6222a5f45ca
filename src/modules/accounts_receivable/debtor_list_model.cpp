/*
 * Keeps the full debtor list and, in shown_, the positions of those that pass the filter. A change
 * of list or filter rebuilds shown_, and the view's rows are looked up through it, while find and
 * total work on the full list.
 */
#include "modules/accounts_receivable/debtor_list_model.h"

#include <utility>

#include "core/base/constants.h"

namespace pos {

DebtorListModel::DebtorListModel(QObject* parent) : QAbstractListModel(parent) {}

void DebtorListModel::set_debtors(std::vector<DeudorRow> debtors) {
    // The old positions in shown_ may not fit the new list, so the rebuild has to follow at once.
    // Pointers given out by find end here too.
    debtors_ = std::move(debtors);
    rebuild();
}

void DebtorListModel::set_filter(const QString& text) {
    filter_ = text;
    rebuild();
}

bool DebtorListModel::matches(const DeudorRow& debtor) const {
    if (filter_.isEmpty()) return true;
    return QString::fromStdString(debtor.cliente_nombre).contains(filter_, Qt::CaseInsensitive) ||
           QString::fromStdString(debtor.cliente_numero_documento)
               .contains(filter_, Qt::CaseInsensitive);
}

void DebtorListModel::rebuild() {
    beginResetModel();
    shown_.clear();
    // With "Sol", "Luna" and "Solar" loaded, the filter "sol" gives shown_ = {0, 2}, so row 1 is
    // "Solar". The order of the load is kept.
    for (std::size_t i = 0; i < debtors_.size(); ++i)
        if (matches(debtors_[i])) shown_.push_back(i);
    endResetModel();
}

const DeudorRow* DebtorListModel::find(std::int64_t cliente_id) const {
    for (const DeudorRow& d : debtors_)
        if (d.cliente_id == cliente_id) return &d;
    return nullptr;
}

int DebtorListModel::row_of(std::int64_t cliente_id) const {
    for (std::size_t r = 0; r < shown_.size(); ++r)
        if (debtors_[shown_[r]].cliente_id == cliente_id) return static_cast<int>(r);
    return -1;
}

Money DebtorListModel::total() const {
    Money sum;
    for (const DeudorRow& d : debtors_) sum += d.deuda_total;
    return sum;
}

int DebtorListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a debtor, which has no children.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant DebtorListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != 0 || index.row() >= rowCount()) return {};
    const DeudorRow& d = debtors_[shown_[static_cast<std::size_t>(index.row())]];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return QString::fromStdString(d.cliente_nombre);
        case DeudaTextRole:
            return QStringLiteral("Deuda: %1")
                .arg(QString::fromStdString(format_currency(d.deuda_total)));
        case ClienteIdRole:
            return QVariant::fromValue<qlonglong>(d.cliente_id);
        default:
            return {};
    }
}

}  // namespace pos
