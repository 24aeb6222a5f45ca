#pragma once

// The shop's invariants, each node held against what the tills were told.

#include <string>
#include <vector>

#include "cluster/journal.h"
#include "cluster/node_state.h"
#include "cluster/shop.h"

namespace pos::cluster {

struct Verdict {
    std::string invariant;
    int checked = 0;
    std::vector<std::string> violations;  // each names the node and the figure
};

std::vector<Verdict> check_invariants(const Shop& shop, const Journal& journal,
                                      const std::vector<NodeState>& nodes);

// "invariant NAME: ok (checked N)" or "... VIOLATED (K of N) first: ...".
std::string line_of(const Verdict& v);

}  // namespace pos::cluster
