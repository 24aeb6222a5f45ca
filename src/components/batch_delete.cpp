/*
 * Collects the results of a caller's deletions, turning an exception derived from std::exception
 * into an ordinary refusal.
 */
#include "components/batch_delete.h"

#include <exception>

namespace pos {

BatchOutcome delete_each(const std::vector<std::int64_t>& ids,
                         const std::function<Result(std::int64_t)>& remove) {
    BatchOutcome outcome;
    for (const std::int64_t id : ids) {
        Result result;
        try {
            result = remove(id);
        } catch (const std::exception& e) {
            result = {false, e.what()};
        }
        if (result.ok) {
            ++outcome.deleted;
            continue;
        }
        // Must precede the push: the list is empty only until the first failure.
        if (outcome.failed.empty()) outcome.first_error = result.message;
        outcome.failed.push_back(id);
    }
    return outcome;
}

}  // namespace pos
