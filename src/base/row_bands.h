#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/usable_cores.h"

namespace kadrix {

// The most bands a job started on this thread is split into; 0 for one per core.
// A program that runs several jobs side by side gives each thread its share of
// the cores through BandLimit, so that their bands do not oversubscribe them.
inline thread_local int tBandLimit = 0;

// Sets tBandLimit for the lifetime of the object, on the thread that made it.
class BandLimit {
public:
    explicit BandLimit(int bands) : before_(tBandLimit) { tBandLimit = std::max(bands, 1); }
    ~BandLimit() { tBandLimit = before_; }
    BandLimit(const BandLimit&) = delete;
    BandLimit& operator=(const BandLimit&) = delete;

private:
    int before_;
};

// How many bands a job over `count` rows is worth splitting into: one per core
// (at most tBandLimit), but only when each band has at least `minBytesPerBand` of
// memory traffic, so that starting a thread (tens of microseconds) stays small
// against the work.
inline int BandCount(std::int32_t count, std::size_t totalBytes, std::size_t minBytesPerBand = 1u << 20) {
    std::size_t cores = std::size_t(UsableCores());
    if (tBandLimit > 0) cores = std::min(cores, std::size_t(tBandLimit));
    const std::size_t byWork = std::max<std::size_t>(1, totalBytes / minBytesPerBand);
    return int(std::min({cores, byWork, std::size_t(std::max(count, 1))}));
}

// Starts a thread running task; throws std::system_error when none can be had.
struct StartThread {
    template <typename Task>
    std::jthread operator()(Task&& task) const {
        return std::jthread(std::forward<Task>(task));
    }
};

// Runs work(band, begin, end) over consecutive bands of [0, count), band 0 on the
// calling thread and each other band on a thread of its own; returns when all are
// done. A band whose thread cannot be started (a limit on threads or on memory)
// runs on the calling thread instead. The work must not throw: it runs where no
// one could catch it. Tests pass their own start to refuse threads.
template <typename Work, typename Start = StartThread>
void ForEachBand(std::int32_t count, int bands, const Work& work, const Start& start = {}) {
    if (count <= 0) return;
    const auto bounds = [&](int band) {
        return std::int32_t(std::int64_t(count) * band / bands);
    };
    std::vector<std::jthread> helpers;
    helpers.reserve(std::size_t(bands - 1));
    for (int band = 1; band < bands; ++band) {
        const std::int32_t begin = bounds(band), end = bounds(band + 1);
        try {
            helpers.push_back(start([&work, band, begin, end] { work(band, begin, end); }));
        } catch (const std::system_error&) {
            work(band, begin, end);
        }
    }
    work(0, bounds(0), bounds(1));
}

}  // namespace kadrix
