/*
 * Turns a picture by quarter turns and checks the pixels, the view and the shell afterwards.
 * Viewing shows a picture whose colours encode their own coordinates, so one pixel looked up after
 * a turn tells where it came from. RotateImage replaces the source bitmap, goes back to 100 per
 * cent and limits the pan offset to the new size, while the caption and the frame stay.
 */
#include "document/rotate_image.h"

#include <gtest/gtest.h>

#include "support/started_state.h"
#include "view/target_size.h"
#include "view/zoom.h"

namespace kadrix {
namespace {

struct Viewing : StartedState {
    Viewing(std::int32_t w, std::int32_t h, ClientSize client) : StartedState(client) {
        Picture p(w, h);
        // Red holds x and green holds y, both cut to eight bits: x = 300 gives 44. A colour
        // identifies a position only below 256, which is why the pixels checked later lie near the
        // source's top left corner.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.set(x, y, MakePixel(std::uint8_t(x), std::uint8_t(y), 7));
        show(p);
        shell.caption = "Kadrix - p.png (" + std::to_string(w) + "x" + std::to_string(h) + ") 1 KB";
    }
    AppState& st() { return state; }
};

TEST(RotateImage, TurnsTheSourceShowsItAt100AndPullsTheOffsetBack) {
    Viewing r(3000, 1000, {800, 600});
    // 800 - 3000 = -2200 is the furthest left this picture can go in an 800-pixel window. After
    // the turn it is 1000 wide, and the limit becomes 800 - 1000 = -200. Both offsets have to
    // follow, since the next pan starts from PanBaseLeft.
    r.st().view.ImageLeft = r.st().view.PanBaseLeft = -2200;  // panned fully to the right
    r.st().view.FrameLeft = 500;
    r.st().picture.SourceBitmap.transparentColor = MakePixel(1, 1, 7);
    const std::string title = r.shell.caption;
    RotateImage(r.state.picture, r.state.view, r.shell, r.shell, Turn::Left);
    const ViewState& v = r.st().view;
    EXPECT_EQ(r.st().picture.SourceBitmap.width(), 1000);
    EXPECT_EQ(r.st().picture.SourceBitmap.height(), 3000);
    EXPECT_EQ(v.ScaledWidth, 1000);
    EXPECT_EQ(v.ScaledHeight, 3000);
    EXPECT_EQ(v.ImageLeft, -200);  // the right edge meets the window's right edge
    EXPECT_EQ(v.PanBaseLeft, -200);
    EXPECT_EQ(v.FrameLeft, 500);   // the frame stays
    EXPECT_EQ(r.shell.caption, title);
    EXPECT_FALSE(r.st().picture.SourceBitmap.transparentColor);
    // Source (x, y) is at (y, W - 1 - x) after a left turn.
    EXPECT_EQ(r.st().picture.SourceBitmap.at(5, 2999 - 17), MakePixel(17, 5, 7));
    EXPECT_EQ(r.shell.busyChanges, (std::vector<bool>{true, false}));
}

TEST(RotateImage, AfterAZoomTheTurnedPictureShowsAt100) {
    Viewing r(400, 200, {700, 500});
    ApplyScale(r.state.picture, r.state.view, r.shell, 50, true);
    // Sets the percentage to match the zoom, so the 100 checked below can only come from the turn.
    r.st().view.ScalePercent = 50;
    RotateImage(r.state.picture, r.state.view, r.shell, r.shell, Turn::Right);
    EXPECT_EQ(r.st().view.ScalePercent, 100);
    EXPECT_EQ(r.shell.status[1], "Scale: 100%");
    EXPECT_EQ(r.state.view.ScaleFieldText, "100");
    EXPECT_EQ(r.st().picture.Displayed().width(), 200);
    EXPECT_EQ(r.st().picture.Displayed().height(), 400);
    // Source (x, y) is at (H - 1 - y, x) after a right turn.
    EXPECT_EQ(r.st().picture.SourceBitmap.at(199 - 3, 9), MakePixel(9, 3, 7));
    // "Image size" now offers the turned size.
    UseImageSize(r.state.picture, r.state.target, r.state.view, r.shell, r.shell);
    EXPECT_EQ(r.st().target.Width, 200);
    EXPECT_EQ(r.st().target.Height, 400);
}

TEST(RotateImage, FourLeftTurnsGiveThePictureBack) {
    // Unequal sides make width and height swap at every turn, so a mix-up of the two could not go
    // unnoticed as it might in a square.
    Viewing r(37, 23, {700, 500});
    const Picture before = r.st().picture.SourceBitmap;
    for (int i = 0; i < 4; ++i) RotateImage(r.state.picture, r.state.view, r.shell, r.shell, Turn::Left);
    EXPECT_TRUE(r.st().picture.SourceBitmap == before);
    // Starts from the restored picture, so a left and a right turn must cancel out on their own.
    RotateImage(r.state.picture, r.state.view, r.shell, r.shell, Turn::Left);
    RotateImage(r.state.picture, r.state.view, r.shell, r.shell, Turn::Right);
    EXPECT_TRUE(r.st().picture.SourceBitmap == before);
}

}  // namespace
}  // namespace kadrix
