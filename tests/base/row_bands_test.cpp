#include "base/row_bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace kadrix {
namespace {

// Refuses every thread, as the system does when its limits are reached.
struct RefuseThreads {
    template <typename Task>
    std::jthread operator()(Task&&) const {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
};

TEST(ForEachBand, BandsWhoseThreadsCannotStartRunOnTheCallingThread) {
    std::vector<int> bandOfRow(10, -1);
    std::vector<std::thread::id> threadOfBand(4);
    ForEachBand(
        10, 4,
        [&](int band, std::int32_t begin, std::int32_t end) {
            for (std::int32_t row = begin; row < end; ++row) bandOfRow[std::size_t(row)] = band;
            threadOfBand[std::size_t(band)] = std::this_thread::get_id();
        },
        RefuseThreads{});
    // Band b covers the rows from 10 * b / 4 up to 10 * (b + 1) / 4.
    EXPECT_EQ(bandOfRow, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 3, 3, 3}));
    for (const std::thread::id id : threadOfBand) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(BandCount, BandLimitCapsTheBandsOnItsOwnThreadOnly) {
    const int cores = UsableCores();
    constexpr std::size_t kLarge = std::size_t(1) << 40;  // enough traffic for any number of bands
    EXPECT_EQ(BandCount(1000, kLarge), cores);
    {
        const BandLimit one(1);
        EXPECT_EQ(BandCount(1000, kLarge), 1);
        {
            const BandLimit none(0);  // 0 or less still leaves one band
            EXPECT_EQ(BandCount(1000, kLarge), 1);
        }
        const BandLimit many(cores + 5);  // never more than the cores
        EXPECT_EQ(BandCount(1000, kLarge), cores);
        int elsewhere = 0;
        std::thread([&] { elsewhere = BandCount(1000, kLarge); }).join();
        EXPECT_EQ(elsewhere, cores);  // another thread keeps its own
    }
    EXPECT_EQ(BandCount(1000, kLarge), cores);  // restored
    EXPECT_EQ(BandCount(3, kLarge), std::min(cores, 3));  // never more bands than rows
}

}  // namespace
}  // namespace kadrix
