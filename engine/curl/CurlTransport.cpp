// The desktop's HTTP transport (engine_curl): libcurl, one blocking transfer per call.
#include "CurlTransport.h"

#include "engine/curl/Curl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace eng {

namespace {

constexpr long kMaxRedirects = 5;
constexpr const char* kAllowedSchemes = "http,https";

struct CurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// What the write and progress callbacks share with the transfer.
struct Transfer {
    std::vector<char>* body = nullptr;
    std::size_t cap = 0;
    bool overCap = false;
    const std::atomic<unsigned>* cancel = nullptr;
    unsigned cancelAtStart = 0;
    // The blank line that ends the last header block has arrived. libcurl takes a connection
    // closed inside the headers as a complete answer with an empty body.
    bool headersEnded = false;
};

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    Transfer* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    const bool blank = (n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n');
    // Every answer (a redirect, a 100 Continue, the final one) starts a new block.
    if (n >= 5 && std::equal(data, data + 5, "HTTP/")) t->headersEnded = false;
    if (blank) t->headersEnded = true;
    return n;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    Transfer* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // The cap holds for bodies of unannounced length too (chunked, endless).
    if (n > t->cap - t->body->size()) {
        t->overCap = true;
        return 0;
    }
    t->body->insert(t->body->end(), data, data + n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const Transfer* t = static_cast<const Transfer*>(user);
    return (t->cancel && t->cancel->load() != t->cancelAtStart) ? 1 : 0;
}

}  // namespace

void CurlTransport::perform(const std::string& url, const HttpLimits& limits, unsigned cancelMark,
                            HttpResponse& resp) {
    if (!beginTransfer(cancelMark, resp)) return;
    std::vector<char>& body = *resp.getResponseData();
    CurlHandle h(curl_easy_init());
    if (!h) {
        resp.setError("cannot create a transfer");
        return;
    }
    Transfer t;
    t.body = &body;
    t.cap = limits.maxBodyBytes;
    t.cancel = cancelCount();
    t.cancelAtStart = cancelMark;
    char errorText[CURL_ERROR_SIZE] = {0};

    CURL* c = h.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, kAllowedSchemes);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedSchemes);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    resp.setResponseCode(status);

    if (rc == CURLE_OK && !t.headersEnded) {
        body.clear();
        resp.setError("the connection closed inside the headers");
        return;
    }
    if (rc != CURLE_OK) {
        // An unfinished transfer keeps nothing: half a picture or a truncated list is no use.
        body.clear();
        std::string why;
        if (t.overCap || rc == CURLE_FILESIZE_EXCEEDED)
            why = "body larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        else if (rc == CURLE_ABORTED_BY_CALLBACK)
            why = "cancelled";
        else
            why = errorText[0] ? errorText : curl_easy_strerror(rc);
        // A redirect to another scheme was refused: say so, with where it led.
        char* led = nullptr;
        long redirects = 0;
        curl_easy_getinfo(c, CURLINFO_REDIRECT_COUNT, &redirects);
        if (rc == CURLE_UNSUPPORTED_PROTOCOL && (redirects > 0 || (status >= 300 && status < 400)) &&
            curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &led) == CURLE_OK && led)
            why = std::string("a redirect to ") + led + " was refused: only http and https are followed";
        resp.setError(why);
        return;
    }
    if (status >= 400) {
        resp.setError("HTTP status " + std::to_string(status));
        return;
    }
    resp.setSucceed(true);
}

namespace curl {

void install() {
    static const bool initialised = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // Registered after curl's start: it runs after the HTTP client (made later) has gone.
        std::atexit([] { curl_global_cleanup(); });
        return true;
    }();
    (void)initialised;
    HttpClient::setDefaultTransport(
        [](const std::atomic<unsigned>* cancel) { return std::make_unique<CurlTransport>(cancel); });
}

}  // namespace curl

}  // namespace eng
