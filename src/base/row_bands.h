#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace kadrix {

// How many bands a job over `count` rows is worth splitting into: one per core, but
// only when each band has at least `minBytesPerBand` of memory traffic, so that
// starting a thread (tens of microseconds) stays small against the work.
inline int BandCount(std::int32_t count, std::size_t totalBytes, std::size_t minBytesPerBand = 1u << 20) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t byWork = std::max<std::size_t>(1, totalBytes / minBytesPerBand);
    return int(std::min({cores, byWork, std::size_t(std::max(count, 1))}));
}

// Runs work(band, begin, end) over consecutive bands of [0, count), band 0 on the
// calling thread and each other band on a thread of its own; returns when all are
// done. The work must not throw: it runs where no one could catch it.
template <typename Work>
void ForEachBand(std::int32_t count, int bands, const Work& work) {
    if (count <= 0) return;
    const auto bounds = [&](int band) {
        return std::int32_t(std::int64_t(count) * band / bands);
    };
    std::vector<std::jthread> helpers;
    helpers.reserve(std::size_t(bands - 1));
    for (int band = 1; band < bands; ++band)
        helpers.emplace_back([&work, band, begin = bounds(band), end = bounds(band + 1)] { work(band, begin, end); });
    work(0, bounds(0), bounds(1));
}

}  // namespace kadrix
