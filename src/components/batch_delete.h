#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/result.h"

namespace pos {

// What deleting several rows one after the other came to.
struct BatchOutcome {
    int deleted = 0;                   // the deletions the store confirmed
    std::vector<std::int64_t> failed;  // refused or failed, in order
    std::string first_error;           // the store's text for the first of them
};

// Runs `remove` on every id in order. A refusal or a failure of one (also a
// driver exception) is noted and the others still run, so what the store
// confirmed can be counted and shown.
BatchOutcome delete_each(const std::vector<std::int64_t>& ids,
                         const std::function<Result(std::int64_t)>& remove);

}  // namespace pos
