/*
 * Checks how a scaled picture sits in the view area, which is the client area less a 20-pixel
 * strip of its height. Each case builds a ViewState from a size and an offset, runs UpdateFitFlags
 * or ClampImageOffset on it for a client size, and reads the result back from the same state.
 */
#include "view/placement.h"

#include <gtest/gtest.h>

namespace kadrix {
namespace {

// The pan base starts equal to the offset, the same relation the clamp tests expect afterwards.
ViewState Picture(std::int32_t w, std::int32_t h, std::int32_t left = 0, std::int32_t top = 0) {
    ViewState v;
    v.ScaledWidth = w;
    v.ScaledHeight = h;
    v.ImageLeft = v.PanBaseLeft = left;
    v.ImageTop = v.PanBaseTop = top;
    return v;
}

TEST(UpdateFitFlags, ExactSizesFitAndTheStatusStripIsNotCounted) {
    const ClientSize client{700, 500};  // view area 700 x 480
    struct Case { std::int32_t w, h; bool fitsH, fitsV; } cases[] = {
        {700, 480, true, true},
        {701, 481, false, false},
        {0, 0, true, true},
        {100, 490, true, false},  // the 20-pixel strip is never counted
    };
    for (const auto& c : cases) {
        ViewState v = Picture(c.w, c.h);
        UpdateFitFlags(v, client);
        EXPECT_EQ(v.FitsHorizontally, c.fitsH) << c.w << "x" << c.h;
        EXPECT_EQ(v.FitsVertically, c.fitsV) << c.w << "x" << c.h;
    }
}

// The order decides the 600 x 400 case: the far-edge rule gives 700 - 600 = 100, and the near-edge
// rule then brings that back to 0. In the reverse order the picture would end at 100.
TEST(ClampImageOffset, FarEdgeFirstThenNearEdgeAndThePanBaseFollows) {
    const ClientSize client{700, 500};
    struct Case {
        std::int32_t w, h, left, top;
        std::int32_t wantLeft, wantTop;
        const char* why;
    } cases[] = {
        {1000, 800, -500, -400, -300, -320, "panned too far: far edges meet the view's far edges"},
        {1000, 800, -100, -50, -100, -50, "within bounds: unchanged"},
        {1000, 800, 10, 20, 0, 0, "positive offsets go back to 0"},
        {600, 400, -50, -50, 0, 0, "smaller than the view: the near edge wins"},
        {700, 480, 0, 0, 0, 0, "exactly the view's size sits at 0"},
        {701, 481, -1, -1, -1, -1, "one pixel larger can be panned by one"},
        {0, 0, 0, 0, 0, 0, "a picture scaled to nothing sits at 0"},
    };
    for (const auto& c : cases) {
        ViewState v = Picture(c.w, c.h, c.left, c.top);
        ClampImageOffset(v, client);
        EXPECT_EQ(v.ImageLeft, c.wantLeft) << c.why;
        EXPECT_EQ(v.ImageTop, c.wantTop) << c.why;
        EXPECT_EQ(v.PanBaseLeft, c.wantLeft) << c.why;
        EXPECT_EQ(v.PanBaseTop, c.wantTop) << c.why;
    }
}

TEST(ClampImageOffset, ShrinkingTheWindowNeverMovesThePicture) {
    ViewState v = Picture(2000, 1500, -300, -200);
    for (ClientSize client : {ClientSize{700, 500}, ClientSize{400, 300}, ClientSize{50, 30}}) {
        ClampImageOffset(v, client);
        EXPECT_EQ(v.ImageLeft, -300);
        EXPECT_EQ(v.ImageTop, -200);
    }
    // The view area is now 1800 x 1380, so the offsets become 1800 - 2000 = -200 and 1380 - 1500 =
    // -120.
    ClampImageOffset(v, ClientSize{1800, 1400});  // growing past the right edge pulls it back
    EXPECT_EQ(v.ImageLeft, -200);
    EXPECT_EQ(v.ImageTop, -120);
}

}  // namespace
}  // namespace kadrix
