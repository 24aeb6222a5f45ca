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
// included). Follows redirects, but never from https to http. Certificates
// are checked against the system's authorities, or only against those in
// `ca_file` when one is named (a shop's own authority). Never throws; safe
// from any thread.
HttpResponse http_get(const std::string& url, long timeout_ms, const std::string& ca_file = {});

// `text` percent-encoded for a query value (unreserved characters stay).
std::string url_encode(const std::string& text);

}  // namespace pos
