/*
 * Checks the two steps from view to output picture. TargetSourceRect turns zoom, pan and frame
 * into a rectangle of source pixels, and RenderTarget resamples that rectangle to the requested
 * size. The rectangle tests pin down rounding, saturation and the errors at zero scale; the
 * rendering tests use scales at which the expected pixels can be worked out by hand, then cover
 * frames that reach past the picture.
 */
#include "output/render_target.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "support/picture_grid.h"
#include "support/resample_reference.h"

namespace kadrix {

// Lets gtest print a readable rectangle when a comparison fails. It stands outside the unnamed
// namespace because argument-dependent lookup from gtest would not find it in there.
std::ostream& operator<<(std::ostream& out, const SourceRect& r) {
    return out << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}

namespace {

using testing::Grid;
using testing::kWhite;
using testing::RandomPicture;

// Builds a view from positional numbers: the scale in per cent, then the image's offset, then the
// frame's position and size, each horizontal before vertical.
ViewState View(std::int32_t scale, std::int32_t imageLeft, std::int32_t imageTop, std::int32_t frameLeft,
               std::int32_t frameTop, std::int32_t frameWidth, std::int32_t frameHeight) {
    ViewState v;
    v.ScalePercent = scale;
    v.ImageLeft = imageLeft;
    v.ImageTop = imageTop;
    v.FrameLeft = frameLeft;
    v.FrameTop = frameTop;
    v.FrameWidth = frameWidth;
    v.FrameHeight = frameHeight;
    return v;
}

// The order of operations shows in the ties. Multiplying first would give 4700 / 40 = 117.5 and
// 8100 / 40 = 202.5 exactly, which half to even turns into 118 and 202 instead of the expected 117
// and 203.
TEST(TargetSourceRect, DividesFirstThenMultipliesInExtendedPrecision) {
    struct Case {
        std::int32_t numerator, scale, expected;
        const char* why;
    } cases[] = {
        {130, 50, 260, "2.6 * 100, exact"},
        {240, 250, 96, "0.96 * 100, exact"},
        {47, 40, 117, "1.175 is stored just below, so the product lies below 117.5"},
        {81, 40, 203, "2.025 is stored just above, so the product lies above 202.5"},
        {23, 40, 58, "0.575 lands on 57.5 exactly, which goes to the even 58"},
        {0, 40, 0, "nothing"},
        {1, 1000, 0, "0.1 rounds to 0"},
        {3, 200, 2, "1.5 goes to the even 2"},
    };
    for (const auto& c : cases) {
        // The same numerator in each of the four places it can stand.
        EXPECT_EQ(TargetSourceRect(View(c.scale, 0, 0, c.numerator, 0, 0, 0)).x, c.expected) << c.why;
        EXPECT_EQ(TargetSourceRect(View(c.scale, 0, 0, 0, c.numerator, 0, 0)).y, c.expected) << c.why;
        EXPECT_EQ(TargetSourceRect(View(c.scale, 0, 0, 0, 0, c.numerator, 0)).w, c.expected) << c.why;
        EXPECT_EQ(TargetSourceRect(View(c.scale, 0, 0, 0, 0, 0, c.numerator)).h, c.expected) << c.why;
    }
}

// A picture panned left or up has a negative offset, so the frame's edge lies the offset's
// magnitude plus the frame position from the picture's edge: 7 + 20 = 27 for y in the third case.
// Width and height take no offset.
TEST(TargetSourceRect, AddsTheImageOffsetsMagnitudeToTheFramePosition) {
    struct Case {
        ViewState view;
        SourceRect expected;
        const char* why;
    } cases[] = {
        {View(50, -100, 0, 30, 20, 240, 320), {260, 40, 480, 640}, "(100 + 30) / 50 * 100, 20 / 50 * 100, ..."},
        {View(250, 0, 0, 0, 0, 240, 320), {0, 0, 96, 128}, "a small photo shown enlarged"},
        {View(100, -100, -7, 30, 20, 240, 320), {130, 27, 240, 320}, "at 100 the frame's place in the picture"},
        {View(40, -17, 0, 30, 0, 81, 23), {117, 0, 203, 58}, "47 and the other two numerators of the table"},
    };
    for (const auto& c : cases) EXPECT_EQ(TargetSourceRect(c.view), c.expected) << c.why;
}

// The numerator of x picks the message: 0 / 0 is invalid, anything else over 0 is a division by
// zero. The first case also fixes the order, since the width's 240 / 0 would give the other text
// if it were reported first.
TEST(TargetSourceRect, ZeroScaleIsADivisionByZeroOrZeroByZero) {
    struct Case {
        std::int32_t imageLeft, frameLeft;
        const char* text;
    } cases[] = {
        {0, 0, "Invalid floating point operation"},
        {0, 30, "Floating point division by zero"},
        {-5, 0, "Floating point division by zero"},
    };
    for (const auto& c : cases) {
        try {
            TargetSourceRect(View(0, c.imageLeft, 0, c.frameLeft, 0, 240, 320));
            // Without this line a call that raised nothing would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.imageLeft << ", " << c.frameLeft;
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    // Rendering has to let the same error through instead of returning a picture.
    Picture source = RandomPicture(10, 10, 1);
    EXPECT_THROW(RenderTarget(source, View(0, 0, 0, 0, 0, 24, 32), 24, 32), UserError);
}

TEST(TargetSourceRect, ExtremeOffsetsGiveAnExtremeRectangleNotAWrappedOne) {
    // The magnitude of INT32_MIN does not fit in 32 bits, and the sum 4294967295 / 1 * 100 is far
    // beyond them, so x has to be computed in a wider type and clamped at the end. The width stays
    // ordinary: 10 / 1 * 100 = 1000.
    const SourceRect r = TargetSourceRect(View(1, INT32_MIN, 0, INT32_MAX, 0, 10, 10));
    EXPECT_EQ(r.x, INT32_MAX);  // saturated, not negative
    EXPECT_EQ(r.w, 1000);
}

TEST(RenderTarget, AtFullScaleTheFrameOfTheTargetSizeIsCopiedPixelForPixel) {
    const Picture source = RandomPicture(400, 300, 2);
    // The source rectangle is 24 x 32 at (30, 20), the same size as the output, so no pixel may be
    // blended with a neighbour.
    const Picture result = RenderTarget(source, View(100, 0, 0, 30, 20, 24, 32), 24, 32);
    ASSERT_EQ(result.width(), 24);
    ASSERT_EQ(result.height(), 32);
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 24; ++i) ASSERT_EQ(result.at(i, j), source.at(30 + i, 20 + j)) << i << ", " << j;
}

TEST(RenderTarget, PannedByMinusOneHundredReadsOneHundredPixelsFurtherRight) {
    const Picture source = RandomPicture(400, 300, 3);
    const Picture result = RenderTarget(source, View(100, -100, 0, 30, 20, 24, 32), 24, 32);
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 24; ++i) ASSERT_EQ(result.at(i, j), source.at(130 + i, 20 + j)) << i << ", " << j;
}

TEST(RenderTarget, AtHalfScaleEachPixelIsTheMeanOfATwoByTwoBlock) {
    const Picture source = RandomPicture(400, 300, 4);
    // Frame at 30, 20 over a picture panned by -10, -4: source rectangle 80, 48, 48, 64.
    const Picture result = RenderTarget(source, View(50, -10, -4, 30, 20, 24, 32), 24, 32);
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 24; ++i) {
            const int x = 80 + 2 * i, y = 48 + 2 * j;
            const Pixel block[] = {source.at(x, y), source.at(x + 1, y), source.at(x, y + 1), source.at(x + 1, y + 1)};
            // Adding 2 before dividing by 4 rounds to nearest with ties upward: a sum of 10, mean
            // 2.5, gives 3. This differs from the half-to-even rule for rectangles. The sum is
            // taken in int, so four channels of 255 do not overflow.
            const auto mean = [&](std::uint8_t (*channel)(Pixel)) {
                return std::uint8_t((channel(block[0]) + channel(block[1]) + channel(block[2]) + channel(block[3]) + 2) / 4);
            };
            ASSERT_EQ(result.at(i, j), MakePixel(mean(RedOf), mean(GreenOf), mean(BlueOf))) << i << ", " << j;
        }
}

TEST(RenderTarget, ResultIsTrueColourWithoutTransparentColour) {
    Picture source = RandomPicture(40, 30, 5);
    // The source gets a transparent colour and a palette format so that a result which merely
    // inherited its properties would fail.
    source.transparentColor = source.at(0, 0);
    source.format = PixelFormat{true, 8};
    const Picture result = RenderTarget(source, View(100, 0, 0, 0, 0, 12, 16), 12, 16);
    EXPECT_FALSE(result.transparentColor.has_value());
    EXPECT_FALSE(result.format.palette);
    EXPECT_EQ(result.format.bitsPerPixel, 24);
}

TEST(RenderTarget, AFrameBeyondThePictureLeavesWhiteAndNeverBleedsIt) {
    const Pixel colour = MakePixel(90, 20, 10);
    const Picture source(10, 10, colour);
    // 15 x 15 source pixels into 8 x 8: cells of 1.875 pixels. Cell 5 spans 9.375 to
    // 11.25, partly inside: it takes the colour of its inside part; cells 6 and 7 lie
    // wholly beyond the picture and stay white.
    const Picture result = RenderTarget(source, View(100, 0, 0, 0, 0, 15, 15), 8, 8);
    Picture expected(8, 8, kWhite);
    // The frame passes the right and bottom edges alike, so six cells are coloured each way. Cell
    // 5 has only 10 - 9.375 = 0.625 of its 1.875 pixels inside, a third; averaging in the white
    // outside would leave it pale instead of the full colour.
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) expected.set(i, j, colour);
    EXPECT_EQ(Grid(result), Grid(expected));
}

// The rectangle here is a valid 3 x 2, but there are no pixels to read, so every cell counts as
// lying outside; unlike a zero scale, this is not an error.
TEST(RenderTarget, AnEmptySourceGivesAWhitePicture) {
    EXPECT_EQ(RenderTarget(Picture(), View(100, 0, 0, 0, 0, 3, 2), 3, 2), Picture(3, 2, kWhite));
}

}  // namespace
}  // namespace kadrix
