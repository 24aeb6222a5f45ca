#pragma once

#include <string>

namespace pos {

// What one GET brought back. `status` is 0 when no answer arrived (no
// network, refused, time-out); `error` then says why.
struct HttpResponse {
    long status = 0;
    std::string body;
    std::string error;

    bool answered() const { return error.empty(); }
};

// A plain GET that gives up after `timeout_ms` in total (connecting
// included). Follows redirects. Never throws; safe from any thread.
HttpResponse http_get(const std::string& url, long timeout_ms);

// `text` percent-encoded for a query value (unreserved characters stay).
std::string url_encode(const std::string& text);

}  // namespace pos
