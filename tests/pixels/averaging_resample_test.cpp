#include "pixels/averaging_resample.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "pixels/cpu_features.h"
#include "support/picture_grid.h"
#include "support/resample_reference.h"

namespace kadrix {
namespace {

using testing::Grid;
using testing::kBlack;
using testing::kWhite;
using testing::RandomPicture;
using testing::ReferenceResample;

constexpr Pixel kFill = MakePixel(1, 2, 3);  // what the caller pre-filled; never a mean below

Picture Row(std::initializer_list<Pixel> pixels) {
    Picture picture(int(pixels.size()), 1);
    int i = 0;
    for (Pixel p : pixels) picture.set(i++, 0, p);
    return picture;
}

Picture Resampled(const Picture& source, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                  std::int32_t width, std::int32_t height, PixelCode code = PixelCode::Best) {
    Picture destination(width, height, kFill);
    AveragingResample(source, x, y, w, h, destination, code);
    return destination;
}

// Every pixel whose cell overlaps the source within 1 of the exact mean on each
// channel; every other pixel still the fill.
::testing::AssertionResult MatchesReference(const Picture& source, std::int32_t x, std::int32_t y, std::int32_t w,
                                            std::int32_t h, const Picture& result) {
    const auto cells = ReferenceResample(source, x, y, w, h, result.width(), result.height());
    int wrong = 0;
    std::string report;
    for (std::int32_t j = 0; j < result.height(); ++j)
        for (std::int32_t i = 0; i < result.width(); ++i) {
            const auto& cell = cells[std::size_t(j) * std::size_t(result.width()) + std::size_t(i)];
            const Pixel got = result.at(i, j);
            const bool good = cell.inside ? std::abs(RedOf(got) - cell.red) <= 1 &&
                                                std::abs(GreenOf(got) - cell.green) <= 1 &&
                                                std::abs(BlueOf(got) - cell.blue) <= 1 && (got >> 24) == 0xFF
                                          : got == kFill;
            if (good || ++wrong > 5) continue;
            report += "\n  (" + std::to_string(i) + ", " + std::to_string(j) + "): got " +
                      std::to_string(RedOf(got)) + "," + std::to_string(GreenOf(got)) + "," +
                      std::to_string(BlueOf(got)) +
                      (cell.inside ? ", mean " + std::to_string(cell.red) + "," + std::to_string(cell.green) + "," +
                                         std::to_string(cell.blue)
                                   : ", cell outside the source");
        }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels off the reference" << report;
}

// A rectangle of a random picture of sourceWidth x sourceHeight resampled onto
// width x height.
struct ScaleCase {
    std::int32_t sourceWidth, sourceHeight, x, y, w, h, width, height;
    const char* why;
};

Picture Resampled(const Picture& source, const ScaleCase& c, PixelCode code = PixelCode::Best) {
    return Resampled(source, c.x, c.y, c.w, c.h, c.width, c.height, code);
}

::testing::AssertionResult MatchesReference(const Picture& source, const ScaleCase& c, const Picture& result) {
    return MatchesReference(source, c.x, c.y, c.w, c.h, result);
}

// Pixel for pixel the same, else how many differ and where the first is.
::testing::AssertionResult SamePixels(const Picture& a, const Picture& b) {
    if (a.width() != b.width() || a.height() != b.height()) return ::testing::AssertionFailure() << "sizes differ";
    int wrong = 0;
    std::string first;
    for (std::int32_t j = 0; j < a.height(); ++j)
        for (std::int32_t i = 0; i < a.width(); ++i)
            if (a.at(i, j) != b.at(i, j) && wrong++ == 0)
                first = " from (" + std::to_string(i) + ", " + std::to_string(j) + ")";
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ" << first;
}

TEST(AveragingResample, TwoByTwoBlockBecomesItsRoundedMean) {
    Picture source(2, 2);
    source.set(0, 0, MakePixel(0, 0, 0));
    source.set(1, 0, MakePixel(255, 255, 255));
    source.set(0, 1, MakePixel(10, 20, 30));
    source.set(1, 1, MakePixel(30, 40, 50));
    // red (0 + 255 + 10 + 30) / 4 = 73.75, green 78.75, blue 83.75
    EXPECT_EQ(Grid(Resampled(source, 0, 0, 2, 2, 1, 1)), Grid(1, {MakePixel(74, 79, 84)}));
}

TEST(AveragingResample, HalvingAveragesEachBlockOfFour) {
    Picture source(4, 2);
    const Pixel left[] = {MakePixel(100, 0, 0), MakePixel(200, 0, 0), MakePixel(0, 0, 0), MakePixel(101, 0, 0)};
    const Pixel right[] = {MakePixel(0, 10, 0), MakePixel(0, 11, 0), MakePixel(0, 12, 0), MakePixel(0, 14, 9)};
    for (int k = 0; k < 4; ++k) source.set(k % 2, k / 2, left[k]), source.set(2 + k % 2, k / 2, right[k]);
    // left: red 401 / 4 = 100.25; right: green 47 / 4 = 11.75, blue 9 / 4 = 2.25
    EXPECT_EQ(Grid(Resampled(source, 0, 0, 4, 2, 2, 1)), Grid(2, {MakePixel(100, 0, 0), MakePixel(0, 12, 2)}));
}

TEST(AveragingResample, HalvingWideRowsGivesTheExactMeanInTheVectorLoopAndItsTail) {
    // 37 output pixels a row: four groups of eight and a tail of five.
    const Picture source = RandomPicture(74, 6, 7);
    const Picture half = Resampled(source, 0, 0, 74, 6, 37, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 37; ++i) {
            const Pixel a = source.at(2 * i, 2 * j), b = source.at(2 * i + 1, 2 * j);
            const Pixel c = source.at(2 * i, 2 * j + 1), d = source.at(2 * i + 1, 2 * j + 1);
            const auto mean = [&](std::uint8_t (*channel)(Pixel)) {
                return std::uint8_t((channel(a) + channel(b) + channel(c) + channel(d) + 2) / 4);
            };
            ASSERT_EQ(half.at(i, j), MakePixel(mean(RedOf), mean(GreenOf), mean(BlueOf))) << i << "," << j;
        }
}

TEST(AveragingResample, ThreeWholeBlocksAcrossAndOneDown) {
    // 6 x 1 into 2 x 1: cells of three pixels; (10 + 20 + 31) / 3 = 20.33, (0 + 0 + 2) / 3 = 0.67
    const Picture source = Row({MakePixel(10, 0, 0), MakePixel(20, 0, 0), MakePixel(31, 0, 0), MakePixel(0, 0, 0),
                                MakePixel(0, 0, 0), MakePixel(0, 0, 2)});
    EXPECT_EQ(Grid(Resampled(source, 0, 0, 6, 1, 2, 1)), Grid(2, {MakePixel(20, 0, 0), MakePixel(0, 0, 1)}));
}

TEST(AveragingResample, CellsOfOneAndAHalfPixelsWeighTheSharedPixelByHalf) {
    // 3 x 1 into 2 x 1: cell 0 is pixel 0 and half of pixel 1: (0 + 90 / 2) / 1.5 = 30;
    // cell 1 is the other half of pixel 1 and pixel 2: (45 + 180) / 1.5 = 150.
    const Picture source = Row({MakePixel(0, 0, 0), MakePixel(90, 90, 90), MakePixel(180, 180, 180)});
    EXPECT_EQ(Grid(Resampled(source, 0, 0, 3, 1, 2, 1)),
              Grid(2, {MakePixel(30, 30, 30), MakePixel(150, 150, 150)}));
}

TEST(AveragingResample, EnlargingRepeatsPixelsAndSplitsCellsOnTheBorder) {
    // 2 x 1 into 3 x 2: cells of 2/3 pixel; the middle one straddles the border half and half.
    const Picture source = Row({MakePixel(0, 0, 0), MakePixel(100, 200, 50)});
    const Pixel row[] = {MakePixel(0, 0, 0), MakePixel(50, 100, 25), MakePixel(100, 200, 50)};
    EXPECT_EQ(Grid(Resampled(source, 0, 0, 2, 1, 3, 2)), Grid(3, {row[0], row[1], row[2], row[0], row[1], row[2]}));
    // One pixel into a 5 x 4 block of its colour.
    const Picture one = Row({MakePixel(7, 8, 9)});
    EXPECT_EQ(Resampled(one, 0, 0, 1, 1, 5, 4), Picture(5, 4, MakePixel(7, 8, 9)));
}

TEST(AveragingResample, SameSizeInsideTheSourceIsACopy) {
    const Picture source = RandomPicture(37, 23, 1);
    const Picture part = Resampled(source, 5, 3, 20, 11, 20, 11);
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 20; ++i) ASSERT_EQ(part.at(i, j), source.at(5 + i, 3 + j)) << i << ", " << j;
    EXPECT_EQ(Resampled(source, 0, 0, 37, 23, 37, 23), source);
}

TEST(AveragingResample, CellsPartlyOutsideTakeTheMeanOfTheirPartInside) {
    // Rectangle from x = -1, 4 wide, into 2: cell 0 spans -1..1, of which only pixel 0 is
    // inside; cell 1 spans 1..3, of which only pixel 1. Nothing of the fill blends in.
    const Picture source = Row({MakePixel(100, 100, 100), MakePixel(200, 0, 50)});
    EXPECT_EQ(Grid(Resampled(source, -1, 0, 4, 1, 2, 1)),
              Grid(2, {MakePixel(100, 100, 100), MakePixel(200, 0, 50)}));
    // Down as well: 2 x 2 rectangle at (1, 1) of a 2 x 2 picture into 2 x 2: only the
    // top-left cell is inside.
    Picture square(2, 2, kBlack);
    square.set(1, 1, MakePixel(9, 9, 9));
    EXPECT_EQ(Grid(Resampled(square, 1, 1, 2, 2, 2, 2)), Grid(2, {MakePixel(9, 9, 9), kFill, kFill, kFill}));
}

TEST(AveragingResample, NothingToDoLeavesTheDestinationAsItWas) {
    const Picture source = RandomPicture(8, 8, 2);
    const Picture untouched(4, 4, kFill);
    struct Case { std::int32_t x, y, w, h; const char* why; } cases[] = {
        {0, 0, 0, 8, "zero width"},
        {0, 0, 8, -3, "negative height"},
        {8, 0, 8, 8, "starts at the right edge"},
        {-8, 0, 8, 8, "ends at the left edge"},
        {0, 100, 8, 8, "below the picture"},
        {INT_MIN, INT_MIN, 5, 5, "far up and left"},
    };
    for (const auto& c : cases) EXPECT_EQ(Resampled(source, c.x, c.y, c.w, c.h, 4, 4), untouched) << c.why;
    EXPECT_EQ(Resampled(Picture(), 0, 0, 8, 8, 4, 4), untouched) << "empty source";
    Picture empty;
    AveragingResample(source, 0, 0, 8, 8, empty);
    EXPECT_TRUE(empty.empty());
}

TEST(AveragingResample, AgreesWithTheReferenceAtAwkwardScales) {
    const ScaleCase cases[] = {
        {64, 48, 0, 0, 64, 48, 32, 24, "exactly half"},
        {60, 45, 0, 0, 60, 45, 20, 15, "exactly a third"},
        {64, 48, 0, 0, 64, 48, 64, 24, "half down only"},
        {61, 47, 0, 0, 61, 47, 20, 15, "a little more than a third"},
        {100, 80, 0, 0, 100, 80, 95, 76, "95 per cent"},
        {100, 80, 0, 0, 100, 80, 7, 6, "7 per cent"},
        {50, 40, 3, 5, 41, 29, 13, 17, "shrinking across, enlarging down"},
        {9, 7, 0, 0, 9, 7, 31, 23, "enlarging by an odd amount"},
        {12, 10, 2, 1, 5, 4, 47, 43, "a small part enlarged a lot"},
        {1, 40, 0, 0, 1, 40, 3, 7, "1 x N"},
        {40, 1, 0, 0, 40, 1, 7, 3, "N x 1"},
        {1, 1, 0, 0, 1, 1, 9, 2, "one pixel"},
        {30, 20, -7, -3, 40, 30, 17, 13, "beyond every edge"},
        {30, 20, 20, 12, 23, 19, 11, 9, "beyond the far edges"},
        {30, 20, -25, -15, 30, 20, 6, 4, "mostly beyond the near edges"},
        {30, 20, 0, 0, 31, 21, 30, 20, "one pixel beyond, as rounding leaves it"},
        {30, 20, -10, 0, 50, 20, 25, 10, "whole factor reaching beyond the source"},
        {40, 30, 2, 4, 30, 24, 10, 8, "whole factor inside, not at the origin"},
        {200, 3, 0, 0, 200, 3, 1, 1, "the whole picture into one pixel"},
    };
    std::uint32_t seed = 10;
    for (const auto& c : cases) {
        const Picture source = RandomPicture(c.sourceWidth, c.sourceHeight, seed++);
        const Picture result = Resampled(source, c);
        EXPECT_TRUE(MatchesReference(source, c, result)) << c.why;
    }
}

// The display shows only a window of the scaled picture; each window must hold
// exactly the pixels the whole resample has there, whatever the scale and wherever
// the window lies (the edges, where cells start early or stop short, included).
TEST(AveragingResample, AWindowHoldsExactlyThePixelsOfTheWholeResult) {
    const ScaleCase cases[] = {
        {100, 80, 0, 0, 100, 80, 95, 76, "95 per cent"},
        {64, 48, 0, 0, 64, 48, 32, 24, "exactly half"},
        {61, 47, 0, 0, 61, 47, 20, 15, "a little more than a third"},
        {9, 7, 0, 0, 9, 7, 31, 23, "enlarging"},
        {50, 40, 3, 5, 41, 29, 13, 17, "shrinking across, enlarging down"},
        {30, 20, -7, -3, 40, 30, 17, 13, "beyond every edge"},
        {1200, 900, 0, 0, 1200, 900, 1140, 855, "large enough to split across cores"},
    };
    std::uint32_t seed = 40;
    for (const auto& c : cases) {
        const Picture source = RandomPicture(c.sourceWidth, c.sourceHeight, seed++);
        const Picture whole = Resampled(source, c);
        const std::int32_t w = c.width, h = c.height;
        const struct { std::int32_t left, top, width, height; } windows[] = {
            {0, 0, w, h}, {0, 0, 1, 1}, {w - 1, h - 1, 1, 1}, {1, 2, w / 2, h / 3},
            {w / 3, h / 2, w - w / 3, h - h / 2}, {w - 3 > 0 ? w - 3 : 0, 0, w < 3 ? w : 3, h},
        };
        for (const auto& win : windows) {
            Picture part(win.width, win.height, kFill);
            AveragingResamplePart(source, c.x, c.y, c.w, c.h, w, h, win.left, win.top, part);
            Picture expected(win.width, win.height);
            for (std::int32_t j = 0; j < win.height; ++j)
                for (std::int32_t i = 0; i < win.width; ++i) expected.set(i, j, whole.at(win.left + i, win.top + j));
            EXPECT_TRUE(SamePixels(part, expected))
                << c.why << ", window at " << win.left << ", " << win.top << " of " << win.width << " x " << win.height;
        }
        // A window reaching beyond the result is left alone.
        Picture beyond(2, 2, kFill);
        AveragingResamplePart(source, c.x, c.y, c.w, c.h, w, h, w - 1, 0, beyond);
        EXPECT_EQ(beyond, Picture(2, 2, kFill)) << c.why;
    }
}

TEST(AveragingResample, LargePicturesSplitAcrossCoresMatchTheReference) {
    const Picture source = RandomPicture(1200, 900, 3);
    struct Case { std::int32_t width, height; } cases[] = {{600, 450}, {400, 300}, {1140, 855}, {84, 63}};
    for (const auto& c : cases) {
        const Picture result = Resampled(source, 0, 0, 1200, 900, c.width, c.height);
        EXPECT_TRUE(MatchesReference(source, 0, 0, 1200, 900, result)) << c.width << " x " << c.height;
    }
}

TEST(AveragingResample, AbsurdRectanglesReadOnlyThePartInsideTheSource) {
    const Picture source = RandomPicture(50, 40, 4);
    // 2^31 - 1 wide from the left edge onto 240: the first cell holds all of the source
    // across, and the rest lie beyond it.
    const Picture wide = Resampled(source, 0, 0, INT_MAX, 40, 240, 40);
    EXPECT_TRUE(MatchesReference(source, 0, 0, INT_MAX, 40, wide));
    EXPECT_NE(wide.at(0, 0), kFill);
    EXPECT_EQ(wide.at(1, 0), kFill);
    const Picture both = Resampled(source, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 320, 240);
    EXPECT_TRUE(MatchesReference(source, INT_MIN, INT_MIN, INT_MAX, INT_MAX, both));
    const Picture far = Resampled(source, -1000000000, 5, INT_MAX, 30, 7, 3);
    EXPECT_TRUE(MatchesReference(source, -1000000000, 5, INT_MAX, 30, far));
}

TEST(AveragingResample, HugeDestinationsAndCellsSpanningThousandsOfPixels) {
    // 70000 cells across three pixels: far beyond 16-bit sizes.
    const Picture small = RandomPicture(3, 2, 5);
    const Picture huge = Resampled(small, 0, 0, 3, 2, 70000, 2);
    EXPECT_TRUE(MatchesReference(small, 0, 0, 3, 2, huge));
    // 20000 pixels into one and into three: each cell reads more pixels than single
    // precision can sum to within a quarter level.
    const Picture line = RandomPicture(20000, 1, 6);
    for (std::int32_t cells : {1, 3}) {
        const Picture mean = Resampled(line, 0, 0, 20000, 1, cells, 1);
        EXPECT_TRUE(MatchesReference(line, 0, 0, 20000, 1, mean)) << cells;
    }
}

TEST(AveragingResample, PlainCodeGivesTheSamePixelsAsTheFastCode) {
    // Each engine in turn: halving by whole 2 x 2 blocks (the AVX2 loop and its tail),
    // whole blocks of three, the weighted passes shrinking and enlarging. The larger
    // weighted cases meet means on or next to a half, some of which a fused
    // multiply-add in an optimised build rounds the other way. On a processor
    // without the fast code both runs take the plain path.
    const ScaleCase cases[] = {
        {64, 48, 0, 0, 64, 48, 32, 24, "halving, whole groups of eight"},
        {78, 10, 0, 0, 78, 10, 39, 5, "halving, a tail of seven"},
        {35, 9, 1, 1, 34, 8, 17, 4, "halving inside an odd source, a tail of one"},
        {2, 2, 0, 0, 2, 2, 1, 1, "halving, only the tail"},
        {75, 7, 0, 0, 75, 7, 38, 4, "halving odd sizes, weighted"},
        {60, 45, 0, 0, 60, 45, 20, 15, "whole blocks of three"},
        {100, 80, 0, 0, 100, 80, 37, 29, "shrinking by a fraction"},
        {300, 200, 0, 0, 300, 200, 190, 130, "shrinking to 63 per cent"},
        {200, 160, 0, 0, 200, 160, 180, 144, "shrinking to 90 per cent"},
        {9, 7, 0, 0, 9, 7, 31, 23, "enlarging"},
        {40, 30, 3, 2, 30, 25, 97, 71, "enlarging a part"},
    };
    const auto resampled = [](bool plain, const Picture& source, const ScaleCase& c) {
        const PixelCode code = plain ? PixelCode::Plain : PixelCode::Best;
        EXPECT_FALSE(plain && UseFastPixelCode(code));
        return Resampled(source, c, code);
    };
    std::uint32_t seed = 40;
    for (const auto& c : cases) {
        const Picture source = RandomPicture(c.sourceWidth, c.sourceHeight, seed++);
        const Picture fast = resampled(false, source, c);
        const Picture plain = resampled(true, source, c);
        EXPECT_TRUE(MatchesReference(source, c, fast)) << c.why;
        EXPECT_TRUE(MatchesReference(source, c, plain)) << c.why;
        EXPECT_TRUE(SamePixels(plain, fast)) << c.why;
    }
}

TEST(AveragingResample, WhiteAndBlackExtremesStayExact) {
    Picture source(10, 10, kWhite);
    EXPECT_EQ(Resampled(source, 0, 0, 10, 10, 3, 7), Picture(3, 7, kWhite));
    source.fill(kBlack);
    EXPECT_EQ(Resampled(source, 0, 0, 10, 10, 3, 7), Picture(3, 7, kBlack));
}

}  // namespace
}  // namespace kadrix
