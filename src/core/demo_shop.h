#pragma once

#include "core/base/result.h"

namespace pos {

class DatabaseManager;

// Fills a database that holds no business data yet (no products, no sales)
// with a believable small Venezuelan shop: categories, a few hundred
// products, clients with credit, a week of cash and credit sales with their
// lines and receivables, restaurant tables, a recipe, a liquor deposit and a
// rate. Deterministic, one transaction. Refuses (ok false) when products or
// sales already exist, so it never mixes invented data with real data.
Result fill_demo_shop(DatabaseManager& db);

}  // namespace pos
