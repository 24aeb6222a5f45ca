/*
 * Records under one mutex what each till operation was told, and keeps two aids for choosing the
 * next one: the codes that may be voided and the credit each client has taken up. Credit is
 * reserved against a limit and comes back through a release or a registered payment. The totals
 * are built without the lock, so the tills must have stopped by then.
 */
#include "cluster/journal.h"

#include <array>

namespace pos::cluster {
namespace {

template <class Entry>
std::string counted(const char* kind, const std::vector<Entry>& entries) {
    // Indexed by the numeric value of Told, so the labels below depend on the order of its
    // enumerators.
    std::array<int, 4> by{};
    for (const Entry& e : entries) ++by[static_cast<std::size_t>(e.told)];
    return std::string(kind) + " registered=" + std::to_string(by[0]) +
           " refused=" + std::to_string(by[1]) + " failed=" + std::to_string(by[2]) +
           " not_confirmed=" + std::to_string(by[3]);
}

}  // namespace

void Journal::sale(SaleEntry e) {
    std::lock_guard lock(mutex_);
    if (e.told == Told::registered) voidable_.push_back(e.code);
    sales_.push_back(std::move(e));
}

void Journal::payment(PaymentEntry e) {
    std::lock_guard lock(mutex_);
    // Paid off: room for another credit sale.
    if (e.told == Told::registered) owed_[e.cliente] -= e.usd;
    payments_.push_back(std::move(e));
}

void Journal::voiding(VoidEntry e) {
    std::lock_guard lock(mutex_);
    voids_.push_back(std::move(e));
}

void Journal::register_op(RegisterEntry e) {
    std::lock_guard lock(mutex_);
    registers_.push_back(e);
}

std::optional<std::string> Journal::code_to_void(std::uint64_t roll) {
    std::lock_guard lock(mutex_);
    if (voidable_.empty()) return std::nullopt;
    // The code stays in the list and can be handed out again; roll 7 over 3 codes picks index 1.
    return voidable_[roll % voidable_.size()];
}

bool Journal::reserve_credit(std::int64_t cliente, std::int64_t cents, std::int64_t limit) {
    std::lock_guard lock(mutex_);
    std::int64_t& owed = owed_[cliente];
    // With a limit of 20000 and 15000 owed, 5000 more still fits; 5001 is refused and owed stays
    // unchanged.
    if (owed + cents > limit) return false;
    owed += cents;
    return true;
}

void Journal::release_credit(std::int64_t cliente, std::int64_t cents) {
    std::lock_guard lock(mutex_);
    owed_[cliente] -= cents;
}

std::string Journal::counts() const {
    return counted("sales", sales_) + " | " + counted("payments", payments_) + " | " +
           counted("voids", voids_) + " | " + counted("registers", registers_);
}

}  // namespace pos::cluster
