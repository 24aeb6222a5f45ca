/*
 * Runs blocking HTTP GETs through libcurl and percent-encodes text for query strings. Each
 * http_get call makes its own curl handle, gathers the reply through append_body and turns a
 * failure into an HttpResponse with its error text filled, so a caller tests answered() before it
 * reads the status. What calls share is curl's global set-up, done once on first use.
 */
#include "core/net/http_client.h"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <mutex>

namespace pos {

namespace {

// curl_global_init is not thread-safe: once per process, before any handle.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// curl may call this many times for one reply, each time with the next piece, which is not
// null-terminated. An exception must not cross curl's C code, so a failed append becomes a short
// count and curl_easy_perform returns an error.
size_t append_body(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    try {
        body->append(data, size * count);
    } catch (...) {
        return 0;  // tells curl to stop: out of memory
    }
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};

}  // namespace

HttpResponse http_get(const std::string& url, long timeout_ms, const std::string& ca_file) {
    HttpResponse out;
    try {
        init_curl_once();
        std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
        if (!handle) {
            out.error = "curl_easy_init failed";
            return out;
        }
        CURL* h = handle.get();
        char errbuf[CURL_ERROR_SIZE] = {0};
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
        // A secure request never continues in the clear.
        const bool secure = url.rfind("https://", 0) == 0;
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
        if (!ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca_file.c_str());
        // Signals would disturb other threads; time-outs still apply.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeout_ms);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
        curl_easy_setopt(h, CURLOPT_USERAGENT, "VelmoraPOS");
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &out.body);

        const CURLcode rc = curl_easy_perform(h);
        if (rc != CURLE_OK) {
            // errbuf stays empty for some failures; the general text for the code then fills in,
            // so answered() is false here.
            out.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
            out.status = 0;
            // A transfer can break off midway; the part already received is dropped so that it
            // cannot pass for a whole reply.
            out.body.clear();
            return out;
        }
        // A 404 or 500 still counts as answered: error stays empty and the status tells.
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &out.status);
    } catch (const std::exception& e) {
        out = HttpResponse{0, {}, e.what()};
    }
    return out;
}

std::string url_encode(const std::string& text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps c >> 4 within 0 to 15; a negative char would index before HEX. UTF-8
    // is encoded byte by byte: "ó" (C3 B3) becomes "%C3%B3".
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0x0F];
        }
    }
    return out;
}

}  // namespace pos
