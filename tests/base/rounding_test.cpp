#include "base/rounding.h"

#include <gtest/gtest.h>

namespace kadrix {
namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(RoundHalfEven(0.5L), 0);
    EXPECT_EQ(RoundHalfEven(1.5L), 2);
    EXPECT_EQ(RoundHalfEven(2.5L), 2);
    EXPECT_EQ(RoundHalfEven(-0.5L), 0);
    EXPECT_EQ(RoundHalfEven(-1.5L), -2);
    EXPECT_EQ(RoundHalfEven(2.4999L), 2);
    EXPECT_EQ(RoundHalfEven(1e12L), 2147483647);  // saturates
    EXPECT_EQ(Truncate(-2.9L), -2);
    EXPECT_EQ(Truncate(30.66L), 30);
}

// 320 / 240 in extended precision, stored as a double, lies just below 4/3, so a
// height h with h mod 8 == 6 divides to just above a half and rounds up.
TEST(AspectRounding, HeightHandleOf240x320GivesTheExtendedPrecisionWidths) {
    const double ratio = AspectRatioOf(320, 240);
    EXPECT_EQ(ratio, 4.0 / 3.0);
    EXPECT_LT(static_cast<long double>(ratio), 4.0L / 3.0L);  // the double just below 4/3
    struct Case { std::int32_t height, width; } cases[] = {
        {6, 5},    // 4.5000000000000001 -> 5 (exact arithmetic would give 4)
        {14, 11},  // 10.5000000000000003 -> 11 (exact: 10)
        {22, 17},  // 16.5... -> 17 (exact: 16)
        {8, 6},
        {4, 3},
        {2, 2},    // 1.5 -> 2
    };
    for (const auto& c : cases) EXPECT_EQ(WidthForHeight(c.height, ratio), c.width) << "height " << c.height;
    EXPECT_EQ(HeightForWidth(3, ratio), 4);  // 3 * 1.3333 = 4.0
    EXPECT_EQ(HeightForWidth(240, ratio), 320);
    // Same ratio for the other presets with a 3:4 shape.
    EXPECT_EQ(WidthForHeight(6, AspectRatioOf(160, 120)), 5);
    EXPECT_EQ(WidthForHeight(6, AspectRatioOf(176, 132)), 5);
}

TEST(ScaleBy, UsesExtendedHundredthsInTheStatedOrder) {
    EXPECT_EQ(ScaleBy(1023, 50), 511);  // 1023 * 0.01 * 50 lies just below 511.5
    EXPECT_EQ(ScaleBy(1000, 45), 450);
    EXPECT_EQ(ScaleBy(2000, 30), 600);
    EXPECT_EQ(ScaleBy(0, 50), 0);
    EXPECT_EQ(ScaleBy(1500, 0), 0);
    EXPECT_EQ(ScaleBy(3, 50), 2);  // 1.5 -> 2
}

}  // namespace
}  // namespace kadrix
