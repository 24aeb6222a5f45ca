#pragma once

// What every till was told, operation by operation: the record the checker
// holds each node against. Written by the six till threads at once.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cluster/till_outcome.h"
#include "core/base/payment.h"

namespace pos::cluster {

// Cash per currency, in cents of that currency.
struct Cash {
    std::int64_t usd = 0;
    std::int64_t bs = 0;
    void add(Currency moneda, std::int64_t cents) { (moneda == Currency::usd ? usd : bs) += cents; }
    Cash& operator+=(const Cash& o) {
        usd += o.usd;
        bs += o.bs;
        return *this;
    }
    Cash operator-() const { return {-usd, -bs}; }
    friend bool operator==(const Cash&, const Cash&) = default;
};

struct SaleEntry {
    std::size_t till = 0;
    std::int64_t caja_id = 0;  // the seller's drawer
    std::string tag;           // in every line's description: found on a node without the code
    std::string code;          // known when registered
    Told told = Told::not_confirmed;
    std::map<std::int64_t, std::int64_t> units;  // product -> units sold
    std::int64_t total = 0;                      // cents
    std::optional<std::int64_t> cliente;         // a credit sale's client
    Cash cash;                                   // into the seller's drawer
};

struct PaymentEntry {
    std::size_t till = 0;
    std::int64_t caja_id = 0;
    std::string tag;        // the method name as booked: found in the ledger
    std::string sale_code;  // of the receivable
    std::int64_t cliente = 0;
    std::int64_t usd = 0;  // cents off the debt
    Cash cash;             // into the payer's drawer
    Told told = Told::not_confirmed;
};

struct VoidEntry {
    std::size_t till = 0;
    std::int64_t caja_id = 0;
    std::string code;
    Told told = Told::not_confirmed;
};

// Openings of a drawer (each books the same float) and closings.
struct RegisterEntry {
    std::int64_t caja_id = 0;
    bool open = true;
    Told told = Told::not_confirmed;
};

class Journal {
  public:
    // Every figure a till needs to pick its next operation, under one lock.
    void sale(SaleEntry e);
    void payment(PaymentEntry e);
    void voiding(VoidEntry e);
    void register_op(RegisterEntry e);

    // A registered sale's code to void, none yet: picked by `roll`.
    std::optional<std::string> code_to_void(std::uint64_t roll);
    // Room on the client's credit for `cents` more, kept until the sale is
    // told refused (a sale not confirmed keeps its room: it may be there).
    bool reserve_credit(std::int64_t cliente, std::int64_t cents, std::int64_t limit);
    void release_credit(std::int64_t cliente, std::int64_t cents);

    // Read once the tills have stopped.
    const std::vector<SaleEntry>& sales() const { return sales_; }
    const std::vector<PaymentEntry>& payments() const { return payments_; }
    const std::vector<VoidEntry>& voids() const { return voids_; }
    const std::vector<RegisterEntry>& registers() const { return registers_; }

    // "sales registered=N refused=N failed=N not_confirmed=N" and the same per kind.
    std::string counts() const;

  private:
    std::mutex mutex_;
    std::vector<SaleEntry> sales_;
    std::vector<PaymentEntry> payments_;
    std::vector<VoidEntry> voids_;
    std::vector<RegisterEntry> registers_;
    std::vector<std::string> voidable_;
    std::map<std::int64_t, std::int64_t> owed_;  // client -> credit reserved
};

}  // namespace pos::cluster
