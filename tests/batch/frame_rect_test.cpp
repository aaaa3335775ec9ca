#include "batch/frame_rect.h"

#include <gtest/gtest.h>

#include "output/render_target.h"
#include "support/picture_grid.h"

namespace kadrix {
namespace {

using namespace kadrix::testing;

std::string Text(const SourceRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

TEST(LargestFrame, SidesAndPlaceForEveryAnchor) {
    struct Case {
        std::int32_t sw, sh, tw, th;
        Anchor anchor;
        SourceRect rect;
        const char* why;
    } cases[] = {
        // A 3:2 landscape photo to 240 x 320: 6000 * 320 >= 4000 * 240, so the whole height and
        // 4000 * 240 / 320 = 3000 columns; 3000 left over.
        {6000, 4000, 240, 320, Anchor::Center, {1500, 0, 3000, 4000}, "centre: 3000 / 2"},
        {6000, 4000, 240, 320, Anchor::Left, {0, 0, 3000, 4000}, "left"},
        {6000, 4000, 240, 320, Anchor::Right, {3000, 0, 3000, 4000}, "right: all the leftover"},
        {6000, 4000, 240, 320, Anchor::Top, {1500, 0, 3000, 4000}, "top: no rows left over, centred across"},
        {6000, 4000, 240, 320, Anchor::Bottom, {1500, 0, 3000, 4000}, "bottom: the same"},
        {6000, 4000, 240, 320, Anchor::TopLeft, {0, 0, 3000, 4000}, "top-left"},
        {6000, 4000, 240, 320, Anchor::TopRight, {3000, 0, 3000, 4000}, "top-right"},
        {6000, 4000, 240, 320, Anchor::BottomLeft, {0, 0, 3000, 4000}, "bottom-left"},
        {6000, 4000, 240, 320, Anchor::BottomRight, {3000, 0, 3000, 4000}, "bottom-right"},
        // A portrait picture to a square: the whole width, 100 rows, 101 left over (odd).
        {100, 201, 1, 1, Anchor::Center, {0, 50, 100, 100}, "odd leftover: floor(101 / 2), the odd row below"},
        {100, 201, 1, 1, Anchor::Top, {0, 0, 100, 100}, "top"},
        {100, 201, 1, 1, Anchor::Bottom, {0, 101, 100, 100}, "bottom"},
        {100, 201, 1, 1, Anchor::Left, {0, 50, 100, 100}, "left: no columns left over, centred down"},
        {100, 201, 1, 1, Anchor::Right, {0, 50, 100, 100}, "right"},
        {100, 201, 1, 1, Anchor::TopLeft, {0, 0, 100, 100}, "top-left"},
        {100, 201, 1, 1, Anchor::BottomRight, {0, 101, 100, 100}, "bottom-right"},
        {101, 100, 1, 1, Anchor::Center, {0, 0, 100, 100}, "odd leftover across: the odd column to the right"},
        {101, 100, 1, 1, Anchor::Right, {1, 0, 100, 100}, "right"},
        // A target wider than the picture's shape: 400 * 100 < 300 * 320, so the whole width and
        // 400 * 100 / 320 = 125 rows; 175 left over.
        {400, 300, 320, 100, Anchor::Center, {0, 87, 400, 125}, "wide target: floor(175 / 2)"},
        {400, 300, 320, 100, Anchor::TopLeft, {0, 0, 400, 125}, "wide target, top-left"},
        {400, 300, 320, 100, Anchor::BottomRight, {0, 175, 400, 125}, "wide target, bottom-right"},
        {400, 300, 320, 100, Anchor::Left, {0, 87, 400, 125}, "wide target, left"},
        // Sides are floored: 10 * 3 / 7 = 4.28 columns -> 4, 6 left over.
        {10, 10, 3, 7, Anchor::Center, {3, 0, 4, 10}, "floored width"},
        // 20 * 320 / 240 = 26.67 rows -> 26 of 30: a picture smaller than the target is enlarged.
        {20, 30, 240, 320, Anchor::Center, {0, 2, 20, 26}, "smaller than the target"},
        // 10 * 1 / 1000 rounds to no row at all; the frame keeps one.
        {10, 10, 1000, 1, Anchor::Center, {0, 4, 10, 1}, "at least one row"},
        {10, 10, 1, 1000, Anchor::Right, {9, 0, 1, 10}, "at least one column"},
        // The same shape: the whole picture, whatever the anchor.
        {480, 640, 240, 320, Anchor::BottomRight, {0, 0, 480, 640}, "same shape"},
        // Products beyond 32 bits stay exact: 65500 * 65500 overflows int32.
        {65500, 65499, 65500, 65500, Anchor::Center, {0, 0, 65499, 65499}, "64-bit products"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(LargestFrame(c.sw, c.sh, c.tw, c.th, c.anchor)), Text(c.rect)) << c.why;
}

TEST(LargestFrame, AnchorNamesRoundTrip) {
    for (const AnchorName& a : kAnchorNames) {
        ASSERT_TRUE(AnchorOfName(a.name).has_value()) << a.name;
        EXPECT_EQ(*AnchorOfName(a.name), a.anchor) << a.name;
    }
    EXPECT_EQ(std::size(kAnchorNames), 9u);
    for (const char* bad : {"", "Center", "centre", "top left", "middle"}) EXPECT_FALSE(AnchorOfName(bad)) << bad;
}

// A picture smaller than the target is enlarged by the same averaging: each
// source pixel becomes a block of its own colour.
TEST(LargestFrame, ASmallPictureIsEnlargedPixelByPixel) {
    Picture source(2, 3);
    const Pixel colours[] = {kRed, kGreen, kBlue, kBlack, kWhite, MakePixel(10, 20, 30)};
    for (int i = 0; i < 6; ++i) source.set(i % 2, i / 2, colours[i]);
    const SourceRect rect = LargestFrame(2, 3, 4, 6, Anchor::Center);
    EXPECT_EQ(Text(rect), "0,0 2x3");
    const Picture target = RenderSourceRect(source, rect, 4, 6);
    Picture want(4, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) want.set(x, y, source.at(x / 2, y / 2));
    EXPECT_EQ(Grid(target), Grid(want));
}

}  // namespace
}  // namespace kadrix
