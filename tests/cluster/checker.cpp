/*
 * Compares what each database node holds with the journal of what the tills were told, and turns
 * each mismatch into a violation text. check_invariants builds one NodeCheck per node, and all of
 * them add to the same list of verdicts; the checksum comparison then runs once across the nodes.
 * Sales and payments are looked up by tag, so an entry can be found even when its till got no
 * confirmation. The outcome told sets how strict a check is: a registered payment must exist once,
 * an unconfirmed one may, and a refused one must not.
 */
#include "cluster/checker.h"

#include <algorithm>
#include <map>
#include <set>

namespace pos::cluster {
namespace {

// How a sale the journal holds stands on one node.
struct SaleOnNode {
    int copies = 0;       // sales carrying its tag
    bool voided = false;  // registered, gone, and a void of it was tried
};

// Keeps references to the shop, the journal and the node, so all three must outlive it. The checks
// change nothing here and only add to the verdicts passed in.
class NodeCheck {
  public:
    NodeCheck(const Shop& shop, const Journal& journal, const NodeState& node)
        : shop_(shop), journal_(journal), node_(node) {
        // Refused voids are left out, as they must have no effect. A code can land in both sets if
        // its void was tried more than once; sales() then lets the registered one decide.
        for (const VoidEntry& v : journal.voids())
            if (v.told != Told::refused)
                (v.told == Told::registered ? voided_ : tried_).insert(v.code);
    }

    // A sale counts as voided only if its tag is gone, its code is known and absent from the node,
    // and a void of it was registered or left unconfirmed. A missing sale without such a void
    // stays at zero copies and not voided, which sales() reports if it was registered.
    SaleOnNode state(const SaleEntry& s) const {
        SaleOnNode out;
        const auto it = node_.codes_of_tag.find(s.tag);
        if (it != node_.codes_of_tag.end()) out.copies = static_cast<int>(it->second.size());
        out.voided = out.copies == 0 && !s.code.empty() && !node_.sale_codes.count(s.code) &&
                     (voided_.count(s.code) || tried_.count(s.code));
        return out;
    }
    int payment_copies(const PaymentEntry& p) const {
        const auto it = node_.payments_of_tag.find(p.tag);
        return it == node_.payments_of_tag.end() ? 0 : it->second;
    }

    void sales(Verdict& once, Verdict& at_most) const {
        for (const SaleEntry& s : journal_.sales()) {
            const SaleOnNode on = state(s);
            if (s.told == Told::registered) {
                ++once.checked;
                // Three cases follow for a registered sale. With a registered void no copy may
                // remain; with no void there must be exactly one, under the code the till was
                // told; with only an unconfirmed void, zero or one copy passes, but two do not.
                const bool must_stay = !voided_.count(s.code) && !tried_.count(s.code);
                const bool holds_code =
                    on.copies == 1 && node_.codes_of_tag.at(s.tag).count(s.code);
                if (voided_.count(s.code) ? on.copies != 0
                    : must_stay           ? !holds_code
                                          : on.copies > 1)
                    once.violations.push_back(node_.host + " sale " + s.code + " " + s.tag +
                                              " copies=" + std::to_string(on.copies) + " void=" +
                                              (voided_.count(s.code)  ? "registered"
                                               : tried_.count(s.code) ? "not_confirmed"
                                                                      : "none"));
            } else {
                ++at_most.checked;
                const int allowed = s.told == Told::not_confirmed ? 1 : 0;
                if (on.copies > allowed)
                    at_most.violations.push_back(node_.host + " " + std::string(name_of(s.told)) +
                                                 " sale " + s.tag +
                                                 " copies=" + std::to_string(on.copies));
            }
        }
    }

    // Voids play no part here: a registered payment must be found exactly once even if its sale
    // was voided later.
    void payments(Verdict& once, Verdict& at_most) const {
        for (const PaymentEntry& p : journal_.payments()) {
            const int copies = payment_copies(p);
            Verdict& v = p.told == Told::registered ? once : at_most;
            ++v.checked;
            const bool bad = p.told == Told::registered      ? copies != 1
                             : p.told == Told::not_confirmed ? copies > 1
                                                             : copies != 0;
            if (bad)
                v.violations.push_back(node_.host + " " + std::string(name_of(p.told)) +
                                       " payment " + p.tag + " copies=" + std::to_string(copies));
        }
    }

    // Works out the sold units twice, from the node's own sale lines and from the journal, and
    // wants both to agree and to explain the stock left. With 20 in stock and one sale of 3, the
    // stock must be 20000 - 3000 = 17000.
    void stock(Verdict& v) const {
        std::map<std::int64_t, std::int64_t> sold;  // thousandths
        for (const auto& [tag, codes] : node_.codes_of_tag)
            for (const std::string& code : codes)
                for (const auto& [id, units] : node_.units_of.at(code)) sold[id] += units;
        // The journal's own figure for the sales the node holds.
        std::map<std::int64_t, std::int64_t> told;
        // Each sale counts once however many copies the node has, so a duplicated sale of 3 gives
        // 6000 sold against 3000 told and is reported. A voided sale has no copies and adds
        // nothing, so its units must be back in stock.
        for (const SaleEntry& s : journal_.sales())
            if (state(s).copies > 0)
                for (const auto& [id, units] : s.units) told[id] += units * 1000;
        for (const ShopProduct& p : shop_.products) {
            ++v.checked;
            const std::int64_t expected = p.stock * 1000 - told[p.id];
            const auto it = node_.stock.find(p.id);
            // A product with no stock row becomes -1, which the stock < 0 test below reports.
            const std::int64_t stock = it == node_.stock.end() ? -1 : it->second;
            if (stock != expected || stock < 0 || sold[p.id] != told[p.id])
                v.violations.push_back(
                    node_.host + " " + p.name + " stock=" + std::to_string(stock) + " expected=" +
                    std::to_string(expected) + " sold_there=" + std::to_string(sold[p.id]) +
                    " sold_told=" + std::to_string(told[p.id]) + " (thousandths)");
        }
    }

    void registers(Verdict& v) const {
        std::map<std::int64_t, Cash> expected;
        std::map<std::int64_t, std::pair<int, int>> opens;  // drawer -> (sure, perhaps)
        // Each drawer starts with one certain session. A registered opening raises both bounds and
        // an unconfirmed one only the upper, so one of each gives 2..3.
        for (std::int64_t d : shop_.drawers) opens[d] = {1, 1};
        for (const RegisterEntry& r : journal_.registers()) {
            if (!r.open || r.told == Told::refused) continue;
            opens[r.caja_id].second += 1;
            if (r.told == Told::registered) opens[r.caja_id].first += 1;
        }
        // Must be complete before the sales loop, which needs it to work out what a void gave
        // back.
        std::map<std::string, Cash> paid_on;  // sale code -> cash of the payments the node holds
        for (const PaymentEntry& p : journal_.payments()) {
            if (payment_copies(p) == 0) continue;
            expected[p.caja_id] += p.cash;
            paid_on[p.sale_code] += p.cash;
        }
        for (const SaleEntry& s : journal_.sales()) {
            const SaleOnNode on = state(s);
            // A voided sale still counts, because its cash went in before it came out. A sale that
            // is neither present nor voided brought no cash.
            if (on.copies == 0 && !on.voided) continue;
            expected[s.caja_id] += s.cash;
            const auto at = node_.voided_at.find(s.code);
            if (on.voided && at != node_.voided_at.end()) {
                // The refund covers the sale's cash and its payments, and leaves the drawer that
                // did the void, which may be another one. For 10 taken in drawer 1, 4 paid in
                // drawer 2 and a void in drawer 3, the changes are +10, +4 and -14.
                Cash back = s.cash;
                back += paid_on[s.code];
                expected[at->second] += -back;
            }
        }
        for (std::int64_t d : shop_.drawers) {
            ++v.checked;
            const int sessions = node_.sessions.count(d) ? node_.sessions.at(d) : 0;
            // The opening float is counted per session found on the node, so an unconfirmed
            // opening that did commit is covered too.
            Cash want = expected[d];
            want += Cash{FLOAT_USD * sessions, FLOAT_BS * sessions};
            const Cash have = node_.ledger_cash.count(d) ? node_.ledger_cash.at(d) : Cash{};
            if (sessions < opens[d].first || sessions > opens[d].second || !(have == want))
                v.violations.push_back(
                    node_.host + " drawer " + std::to_string(d) +
                    " sessions=" + std::to_string(sessions) + " (told " +
                    std::to_string(opens[d].first) + ".." + std::to_string(opens[d].second) +
                    ") ledger usd=" + std::to_string(have.usd) + " bs=" + std::to_string(have.bs) +
                    " expected usd=" + std::to_string(want.usd) + " bs=" + std::to_string(want.bs));
        }
    }

    // A client's expected debt is the credit sales on the node less the payments on those same
    // sales. A sale of 3000 with 1000 paid leaves 2000; once voided, both drop out and 0 remains.
    void debts(Verdict& v) const {
        std::map<std::int64_t, std::int64_t> owed;
        std::map<std::string, std::int64_t> client_of;
        for (const SaleEntry& s : journal_.sales()) {
            if (!s.cliente || state(s).copies == 0) continue;
            owed[*s.cliente] += s.total;
            const auto& codes = node_.codes_of_tag.at(s.tag);
            // Uses the code found on the node rather than the journal's, which state() allows to
            // be empty. The set cannot be empty here, as copies is above zero.
            client_of[*codes.begin()] = *s.cliente;
        }
        for (const PaymentEntry& p : journal_.payments())
            if (client_of.count(p.sale_code) && payment_copies(p) > 0) owed[p.cliente] -= p.usd;
        if (node_.receivables_off != 0)
            v.violations.push_back(node_.host +
                                   " receivables whose balance is not total - payments: " +
                                   std::to_string(node_.receivables_off));
        for (const ShopClient& c : shop_.clients) {
            ++v.checked;
            const std::int64_t debt = node_.debt.count(c.id) ? node_.debt.at(c.id) : 0;
            // A debt equal to the limit passes; only going over it is a violation.
            if (debt != owed[c.id] || debt > c.limit || debt < 0)
                v.violations.push_back(node_.host + " client " + std::to_string(c.id) +
                                       " debt=" + std::to_string(debt) +
                                       " expected=" + std::to_string(owed[c.id]) +
                                       " limit=" + std::to_string(c.limit));
        }
    }

  private:
    const Shop& shop_;
    const Journal& journal_;
    const NodeState& node_;
    std::set<std::string> voided_;  // a void told registered
    std::set<std::string> tried_;   // a void not confirmed
};

// The first node is the reference, so nodes must not be empty. checked counts tables, while each
// node that differs adds its own violation.
void checksums(const std::vector<NodeState>& nodes, Verdict& v) {
    for (const auto& [table, sum] : nodes.front().checksums) {
        ++v.checked;
        for (const NodeState& n : nodes) {
            const auto it = n.checksums.find(table);
            if (it == n.checksums.end() || it->second != sum)
                v.violations.push_back(table + " " + nodes.front().host + "=" + sum + " " + n.host +
                                       "=" + (it == n.checksums.end() ? "missing" : it->second));
        }
    }
}

}  // namespace

std::vector<Verdict> check_invariants(const Shop& shop, const Journal& journal,
                                      const std::vector<NodeState>& nodes) {
    std::vector<Verdict> out;
    // The order is fixed: the calls below pick each verdict by its index.
    for (const char* name :
         {"registered_once_on_every_node", "not_confirmed_at_most_once_refused_never",
          "stock_is_initial_less_sold_plus_voided", "drawer_cash_is_its_ledger_per_currency",
          "client_debt_is_credit_less_payments_within_limit", "table_checksums_equal_on_all_nodes"})
        out.push_back(Verdict{name, 0, {}});
    for (const NodeState& n : nodes) {
        const NodeCheck c(shop, journal, n);
        // Sales and payments share the first two verdicts, and the counts add up over the nodes:
        // 10 registered sales and 5 registered payments on 3 nodes make 45 checked.
        c.sales(out[0], out[1]);
        c.payments(out[0], out[1]);
        c.stock(out[2]);
        c.registers(out[3]);
        c.debts(out[4]);
    }
    checksums(nodes, out[5]);
    return out;
}

std::string line_of(const Verdict& v) {
    std::string out = "invariant " + v.invariant + ": ";
    if (v.violations.empty()) return out + "ok (checked " + std::to_string(v.checked) + ")";
    out += "VIOLATED (" + std::to_string(v.violations.size()) + " of " + std::to_string(v.checked) +
           ")";
    // Prints at most three texts; the count before them still covers all the violations.
    for (std::size_t i = 0; i < std::min<std::size_t>(3, v.violations.size()); ++i)
        out += (i == 0 ? " first: " : " | ") + v.violations[i];
    return out;
}

}  // namespace pos::cluster
