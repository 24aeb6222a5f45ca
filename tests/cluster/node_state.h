#pragma once

// Everything the checker needs from one node, read straight from it in a
// few whole-table statements once the cluster has healed.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "cluster/journal.h"
#include "cluster/shop.h"

namespace pos::cluster {

struct NodeState {
    std::string host;
    std::set<std::string> sale_codes;                           // venta
    std::map<std::string, std::set<std::string>> codes_of_tag;  // line tag -> sale codes
    std::map<std::string, std::map<std::int64_t, std::int64_t>>
        units_of;                                   // code -> product -> thousandths
    std::map<std::int64_t, std::int64_t> stock;     // product -> thousandths
    std::map<std::string, int> payments_of_tag;     // the ledger's payment rows
    std::map<std::string, std::int64_t> voided_at;  // code -> drawer its reversal went to
    std::map<std::int64_t, Cash> ledger_cash;       // drawer -> cash rows but the counts
    std::map<std::int64_t, int> sessions;           // drawer -> sessions opened
    std::map<std::int64_t, std::int64_t> debt;      // client -> open balance, cents
    int receivables_off = 0;  // balances that are not their total less their payments
    std::map<std::string, std::string> checksums;  // table -> CHECKSUM TABLE
};

// Throws DbError when the node cannot be read.
NodeState read_node(const Servers& servers, const std::string& host);

// The node's last committed write set (wsrep_last_committed); none on a
// server that is not a cluster node. Throws DbError.
std::optional<std::int64_t> last_committed(const Servers& servers, const std::string& host);

// Every row of `table` on the node, each as "col=value|..." by its primary
// key: shown where the tables' checksums differ. Throws DbError.
std::map<std::string, std::string> table_rows(const Servers& servers, const std::string& host,
                                              const std::string& table);

// The tag a line's description ends with ("Producto 3 [v2.17]" -> "[v2.17]").
std::string tag_of(const std::string& description);

}  // namespace pos::cluster
