#include "view/zoom.h"

#include <gtest/gtest.h>

#include "pixels/averaging_resample.h"
#include "program/shell.h"
#include "support/resample_reference.h"
#include "view/display.h"
#include "view/frame_drawing.h"
#include "support/started_state.h"

namespace kadrix {
namespace {

// A picture of w x h in a 700 x 500 client area (view area 700 x 480).
struct Viewing : StartedState {
    Viewing(std::int32_t w, std::int32_t h, ClientSize client = {700, 500}) : StartedState(client) {
        if (w > 0) show(Picture(w, h, MakePixel(200, 100, 50)));
    }
    AppState& st() { return state; }
    ViewState& v() { return state.view; }
    void frameFarEdges(std::int32_t right, std::int32_t bottom) {
        v().FrameLeft = right - v().FrameWidth;
        v().FrameTop = bottom - v().FrameHeight;
    }
};

TEST(Zoom, ARefusedStepLeavesTheDisplayAndNamesTheRefusedScaleInTheField) {
    Viewing z(1000, 1000);
    ApplyScale(z.state.picture, z.state.view, z.shell, 50, true);
    z.v().ScalePercent = 50;
    z.frameFarEdges(480, 300);
    // 45 per cent is 450 pixels: the frame's right edge at 480 is not covered.
    ZoomOut(z.state.picture, z.state.view, z.shell, z.shell);
    EXPECT_EQ(z.v().ScalePercent, 50);
    EXPECT_EQ(z.v().ScaledWidth, 500);
    EXPECT_EQ(z.shell.status[1], "Scale 50%");
    EXPECT_EQ(z.state.view.ScaleFieldText, "45");

    z.frameFarEdges(450, 300);  // 450 >= 450 passes
    ZoomOut(z.state.picture, z.state.view, z.shell, z.shell);
    EXPECT_EQ(z.v().ScalePercent, 45);
    EXPECT_EQ(z.v().ScaledWidth, 450);
    EXPECT_EQ(z.st().picture.Displayed().width(), 450);
    EXPECT_EQ(z.shell.status[1], "Scale 45%");
}

TEST(Zoom, StepsStopAtTheEndsAndRefusalsPushTheScaleUp) {
    Viewing z(1000, 1000);
    z.frameFarEdges(100, 100);
    ApplyScale(z.state.picture, z.state.view, z.shell, 3, true);
    z.v().ScalePercent = 3;
    // Asks for 0, refused: the frame's far edges are positive.
    ZoomOut(z.state.picture, z.state.view, z.shell, z.shell);
    EXPECT_EQ(z.v().ScalePercent, 5);
    EXPECT_EQ(z.v().ScaledWidth, 30);  // still at 3 per cent

    z.v().ScalePercent = 97;
    ZoomIn(z.state.picture, z.state.view, z.shell, z.shell);
    EXPECT_EQ(z.v().ScalePercent, 100);
    EXPECT_TRUE(z.st().picture.DisplayIsSource);  // back at one pixel per pixel: no copy

    z.v().FrameWidth = 2000;  // a frame larger than the picture: zoom-in to 100 is refused
    z.v().ScalePercent = 95;
    ZoomIn(z.state.picture, z.state.view, z.shell, z.shell);
    EXPECT_EQ(z.v().ScalePercent, 105);
    const int repaints = z.shell.repaints;
    ZoomIn(z.state.picture, z.state.view, z.shell, z.shell);  // above 100: nothing at all
    EXPECT_EQ(z.v().ScalePercent, 105);
    EXPECT_EQ(z.shell.repaints, repaints);
}

TEST(Zoom, WithNoPictureZoomOutIsRefusedAndZoomInAt100DoesNothing) {
    Viewing z(0, 0);
    ZoomOut(z.state.picture, z.state.view, z.shell, z.shell);
    EXPECT_EQ(z.v().ScalePercent, 100);
    EXPECT_EQ(z.state.view.ScaleFieldText, "95");
    ZoomIn(z.state.picture, z.state.view, z.shell, z.shell);
    EXPECT_EQ(z.state.view.ScaleFieldText, "95");
    FitToWindow(z.state.picture, z.state.view, z.shell, z.shell);
    ShowTrueSize(z.state.picture, z.state.view, z.shell, z.shell);
    EXPECT_EQ(z.shell.status[1], "Scale 100%");
}

TEST(Zoom, AdjustSizeFitsTheViewAreaAndTrueSizeReturns) {
    Viewing z(2000, 1500, {700, 480});
    // a = 100 / (2000 / 700) = 35, b = 100 / (1500 / 460) = 30.66: 30 per cent.
    FitToWindow(z.state.picture, z.state.view, z.shell, z.shell);
    EXPECT_EQ(z.v().ScalePercent, 30);
    EXPECT_EQ(z.v().ScaledWidth, 600);
    EXPECT_EQ(z.v().ScaledHeight, 450);
    EXPECT_EQ(z.shell.status[1], "Scale: 30%");
    EXPECT_EQ(z.state.view.ScaleFieldText, "30");
    EXPECT_TRUE(z.v().FitsHorizontally && z.v().FitsVertically);
    EXPECT_EQ(z.v().ImageLeft, 0);

    ShowTrueSize(z.state.picture, z.state.view, z.shell, z.shell);
    EXPECT_EQ(z.v().ScaledWidth, 2000);
    EXPECT_EQ(z.shell.status[1], "Scale: 100%");
    EXPECT_EQ(z.state.view.ScaleFieldText, "100");

    Viewing small(100, 50);  // smaller than the view: enlarged to fit
    FitToWindow(small.state.picture, small.state.view, small.shell, small.shell);
    EXPECT_EQ(small.v().ScalePercent, 700);
    EXPECT_EQ(small.v().ScaledWidth, 700);

    Viewing wide(80000, 10);  // over a hundred times wider than the view: 0 per cent, forced
    FitToWindow(wide.state.picture, wide.state.view, wide.shell, wide.shell);
    EXPECT_EQ(wide.v().ScalePercent, 0);
    EXPECT_TRUE(wide.st().picture.Displayed().empty());
    EXPECT_TRUE(wide.v().FitsHorizontally);

    Viewing flat(100, 50);  // a view area with no height: nothing fits, nothing happens
    flat.shell.client = {700, 20};
    FitToWindow(flat.state.picture, flat.state.view, flat.shell, flat.shell);
    EXPECT_EQ(flat.v().ScalePercent, 100);
}

TEST(Zoom, TheDisplayIsRebuiltFromTheSourceEachTime) {
    Viewing z(400, 400);
    z.st().picture.SourceBitmap.set(0, 0, MakePixel(0, 0, 0));
    ApplyScale(z.state.picture, z.state.view, z.shell, 50, true);
    ApplyScale(z.state.picture, z.state.view, z.shell, 25, true);
    ApplyScale(z.state.picture, z.state.view, z.shell, 50, true);
    const Picture& shown = z.st().picture.Displayed();
    ASSERT_EQ(shown.width(), 200);
    // The first display pixel averages a 2 x 2 block of the source, one of them black.
    EXPECT_EQ(shown.at(0, 0), MakePixel(150, 75, 38));
    EXPECT_EQ(shown.at(1, 1), MakePixel(200, 100, 50));
}

TEST(Zoom, APictureTooLargeToMakeIsReportedAndTheShownOneStays) {
    // A view area as large as the picture at 1000000 per cent: a display of 10^12
    // pixels, which no machine can hold.
    Viewing z(100, 100, {1 << 30, 1 << 30});
    ApplyScale(z.state.picture, z.state.view, z.shell, 50, true);
    const Picture before = z.st().picture.Displayed();
    RunHandler(z.shell, [&] { ApplyScale(z.state.picture, z.state.view, z.shell, 1000000, true); });
    ASSERT_EQ(z.shell.boxes.size(), 1u);
    EXPECT_EQ(z.shell.boxes[0].text, "Out of memory.");
    EXPECT_EQ(z.v().ScaledWidth, 50);
    EXPECT_TRUE(z.st().picture.Displayed() == before);
    EXPECT_EQ(z.shell.busyChanges.back(), false);
}

// The display holds the part of the scaled picture the view shows and a margin,
// never the whole: memory follows the view. A pan within the margin needs no new
// pixels; one beyond it makes the window anew around the shown part. Painted, it
// gives exactly the pixels of the whole picture scaled.
TEST(Zoom, TheDisplayIsAWindowOfTheScaledPictureAroundTheShownPart) {
    Viewing z(3000, 2000);  // view area 700 x 480
    z.st().picture.SourceBitmap = testing::RandomPicture(3000, 2000, 7);
    ApplyScale(z.state.picture, z.state.view, z.shell, 95, true);
    Picture whole(2850, 1900);
    AveragingResample(z.st().picture.SourceBitmap, 0, 0, 3000, 2000, whole);
    const auto paintsAsWhole = [&] {
        Picture fromWindow(700, 480), fromWhole(700, 480);
        const ViewState& v = z.v();
        ComposeView(fromWindow, 0, z.st().picture.Displayed(), v.ImageLeft + z.st().picture.DisplayLeft,
                    v.ImageTop + z.st().picture.DisplayTop, v.FrameLeft, v.FrameTop, v.FrameWidth, v.FrameHeight);
        ComposeView(fromWhole, 0, whole, v.ImageLeft, v.ImageTop, v.FrameLeft, v.FrameTop, v.FrameWidth,
                    v.FrameHeight);
        return fromWindow == fromWhole;
    };
    EXPECT_EQ(z.st().picture.Displayed().width(), 700 + kDisplayMargin);
    EXPECT_EQ(z.st().picture.Displayed().height(), 480 + kDisplayMargin);
    EXPECT_TRUE(paintsAsWhole());

    z.v().ImageLeft = -200;  // within the margin
    UpdateDisplay(z.state.picture, z.v(), 700, 480);
    EXPECT_EQ(z.st().picture.DisplayLeft, 0);
    EXPECT_TRUE(paintsAsWhole());

    z.v().ImageLeft = -1000;
    z.v().ImageTop = -1420;  // the bottom edge of the picture at the view's
    UpdateDisplay(z.state.picture, z.v(), 700, 480);
    EXPECT_EQ(z.st().picture.DisplayLeft, 1000 - kDisplayMargin);
    EXPECT_EQ(z.st().picture.DisplayTop, 1420 - kDisplayMargin);
    EXPECT_EQ(z.st().picture.Displayed().width(), 700 + 2 * kDisplayMargin);
    EXPECT_EQ(z.st().picture.Displayed().height(), 480 + kDisplayMargin);
    EXPECT_TRUE(paintsAsWhole());

    // Pans in every direction, each past the margin: the part both windows share
    // is kept, the rest made, and the pixels are still the whole resample's.
    const struct { std::int32_t left, top; } pans[] = {{-1500, -1000}, {-300, -1200}, {-2150, -100}, {-900, -700},
                                                        {0, 0}, {-2150, -1420}};
    for (const auto& pan : pans) {
        z.v().ImageLeft = pan.left;
        z.v().ImageTop = pan.top;
        UpdateDisplay(z.state.picture, z.v(), 700, 480);
        EXPECT_TRUE(paintsAsWhole()) << pan.left << ", " << pan.top;
    }

    ShowTrueSize(z.state.picture, z.state.view, z.shell, z.shell);  // the source itself, no copy
    EXPECT_TRUE(z.st().picture.DisplayIsSource);
    EXPECT_TRUE(z.st().picture.DisplayBitmap.empty());
}

TEST(WheelNotches, FractionsAddUpAndLargeTurnsGiveSeveralNotches) {
    WheelNotches wheel;
    EXPECT_EQ(wheel.add(60), 0);
    EXPECT_EQ(wheel.add(60), 1);
    EXPECT_EQ(wheel.add(360), 3);
    EXPECT_EQ(wheel.add(-119), 0);
    EXPECT_EQ(wheel.add(-1), -1);
    EXPECT_EQ(wheel.add(-240), -2);
}

}  // namespace
}  // namespace kadrix
