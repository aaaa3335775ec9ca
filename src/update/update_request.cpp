#include "update/update_request.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

#include "program/build_config.h"

namespace kadrix {
namespace {

constexpr std::size_t kMaxAnswerBytes = 16384;

struct Transfer {
    std::string body;
    const std::atomic<bool>* stop = nullptr;
};

// Keeps the first 16384 bytes; a shorter count than offered ends the transfer.
extern "C" std::size_t KeepBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t offered = size * count;
    const std::size_t room = kMaxAnswerBytes - t->body.size();
    t->body.append(data, std::min(offered, room));
    return offered <= room ? offered : 0;
}

// Called while the transfer runs, also while it waits: non-zero stops it.
extern "C" int CheckStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stop->load() ? 1 : 0;
}

bool IsPlainHost(const std::string& host) {
    if (host.empty()) return false;
    for (const char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

std::string UpdateHost() {
    const char* value = std::getenv("KADRIX_UPDATE_HOST");
    if (value != nullptr && IsPlainHost(value)) return value;
    return kBuiltInUpdateHost;
}

std::string FetchUpdateAnswer(const UpdateRequest& request, const std::atomic<bool>& stop) {
    // curl_global_init once, before any thread uses curl; curl_easy_init would do
    // it too, but not thread-safely on every build of the library.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK || !IsPlainHost(request.host)) return {};
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return {};
    Transfer transfer;
    transfer.stop = &stop;
    // No "Accept" line: the request names no accepted types.
    const std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, "Accept:"));
    const std::string url = "http://" + request.host + "/updates/kadrix";
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "rbl :)");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // A direct connection: no proxy, whatever the environment says.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, KeepBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, CheckStop);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    // Whatever arrived counts, however the transfer ended (cut at 16384 bytes,
    // a time-out, a connection closed early).
    curl_easy_perform(c);
    return transfer.body;
}

}  // namespace kadrix
