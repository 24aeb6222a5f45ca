/*
 * Keeps the loaded debtors and shows those that match the search text. The shown rows are pointers
 * into debtors_, so a new list or a new filter always ends in matches() and set_rows(). find() and
 * total() go through the whole load, while row_of() sees only the shown rows.
 */
#include "modules/accounts_receivable/debtor_list_model.h"

#include <array>
#include <utility>

#include "components/product_catalogue.h"
#include "core/base/constants.h"
#include "ui/screen_kit.h"

namespace pos {
namespace {

// Drawn by the card delegate, without a heading.
const std::array<TableColumn, 1> COLUMNS = {{
    {"Cliente", 0, Qt::AlignLeft | Qt::AlignVCenter},
}};

}  // namespace

DebtorListModel::DebtorListModel(QObject* parent) : RowTableModel(COLUMNS, parent) {}

void DebtorListModel::set_debtors(std::vector<DeudorRow> debtors) {
    // The shown rows point into the old list until the reset is done.
    const std::vector<DeudorRow> old = std::exchange(debtors_, std::move(debtors));
    set_rows(matches());
}

void DebtorListModel::set_filter(const QString& text) {
    filter_ = text;
    set_rows(matches());
}

std::vector<const DeudorRow*> DebtorListModel::matches() const {
    // Case and accents aside, as every client search: "perez" finds "Pérez".
    const std::string wanted = fold_search_key(us(filter_));
    // Both sides are folded the same way before comparing. An empty key is found at position 0 of
    // any text, so it lets every debtor through.
    const auto holds = [&wanted](const std::string& text) {
        return fold_search_key(text).find(wanted) != std::string::npos;
    };
    std::vector<const DeudorRow*> shown;
    // `d` has to be a reference: the address kept must be that of the element in debtors_, not of
    // a loop copy.
    for (const DeudorRow& d : debtors_) {
        if (holds(d.cliente_nombre) || holds(d.cliente_numero_documento)) shown.push_back(&d);
    }
    return shown;
}

// The pointer is good only until the next set_debtors() replaces the list.
const DeudorRow* DebtorListModel::find(std::int64_t cliente_id) const {
    for (const DeudorRow& d : debtors_)
        if (d.cliente_id == cliente_id) return &d;
    return nullptr;
}

int DebtorListModel::row_of(std::int64_t cliente_id) const {
    for (int r = 0; r < rowCount(); ++r)
        if (row_at(r)->cliente_id == cliente_id) return r;
    return -1;
}

Money DebtorListModel::total() const {
    Money sum;
    for (const DeudorRow& d : debtors_) sum += d.deuda_total;
    return sum;
}

QString DebtorListModel::text(const DeudorRow* const& row, int) const {
    return qs(row->cliente_nombre);
}

QVariant DebtorListModel::cell_role(int row, int, int role) const {
    const DeudorRow& d = *row_at(row);
    switch (role) {
        case Qt::AccessibleTextRole:
            return qs(d.cliente_nombre);
        case DeudaTextRole:
            return QStringLiteral("Deuda: %1").arg(qs(format_currency(d.deuda_total)));
        case ClienteIdRole:
            // Stored explicitly as qlonglong, whatever type std::int64_t is on the platform;
            // on_debtor_chosen() reads it back with toLongLong().
            return QVariant::fromValue<qlonglong>(d.cliente_id);
        default:
            return {};
    }
}

}  // namespace pos
