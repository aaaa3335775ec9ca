#include "base/fault_in.h"

#include <gtest/gtest.h>

#include "base/picture.h"

namespace kadrix {
namespace {

Pixel PatternAt(int x, int y) { return MakePixel(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y)); }

void FillRows(Picture& picture, int from, int to) {
    for (int y = from; y < to; ++y)
        for (int x = 0; x < picture.width(); ++x) picture.set(x, y, PatternAt(x, y));
}

// Only page tables change: the half the owner wrote before the thread started
// and the half it writes meanwhile are both there afterwards, whichever way the
// thread walks and whichever of two regions the picture is.
TEST(BackgroundFaultIn, LeavesWhatTheOwnerWrote) {
    for (const bool backwards : {false, true}) {
        for (const bool second : {false, true}) {
            Picture picture(4096, 2048);  // 32 MB: large enough for a thread of its own
            FillRows(picture, 0, 1024);
            {
                const FaultInRegion region{picture.data(), picture.pixelCount() * sizeof(Pixel), backwards};
                const BackgroundFaultIn faultIn = second ? BackgroundFaultIn(FaultInRegion{}, region)
                                                         : BackgroundFaultIn(region);
                FillRows(picture, 1024, 2048);
            }
            int wrong = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) wrong += picture.at(x, y) != PatternAt(x, y);
            EXPECT_EQ(wrong, 0) << (backwards ? "backwards" : "forwards") << (second ? ", second region" : "");
        }
    }
}

}  // namespace
}  // namespace kadrix
