#pragma once

#include <atomic>
#include <string>

namespace kadrix {

// The one request of the update check: GET /updates/kadrix over plain HTTP.
struct UpdateRequest {
    std::string host;  // a host name or address, with ":port" when not 80
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
};

// The update server's host: KADRIX_UPDATE_HOST from the environment when it is a
// plain host[:port], else the one the program was built with.
std::string UpdateHost();

// The first 16384 bytes of the response body at most, whatever the status;
// empty when no connection was made. Reading stops at that size, at the
// time-outs, or soon after stop becomes true. Never throws.
std::string FetchUpdateAnswer(const UpdateRequest& request, const std::atomic<bool>& stop);

}  // namespace kadrix
