#pragma once

#include <string>

namespace pos {

// What writing store operations and services answer: success flag and the
// message shown to the user (the database's text on failure).
struct Result {
    bool ok = false;
    std::string message;

    friend bool operator==(const Result&, const Result&) = default;
};

}  // namespace pos
