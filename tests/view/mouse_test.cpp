#include "view/mouse.h"
#include "view/placement.h"

#include <optional>

#include <gtest/gtest.h>

#include "base/rounding.h"

namespace kadrix {
namespace {

constexpr ClientSize kClient{700, 500};  // view area 700 x 480
constexpr ButtonsAndKeys kLeft{.left = true};

// A 240 x 320 frame at (100, 50) over a picture of w x h at the origin.
ViewState Frame(std::int32_t pictureW = 2000, std::int32_t pictureH = 1500) {
    ViewState v;
    v.ScaledWidth = pictureW;
    v.ScaledHeight = pictureH;
    v.FrameLeft = 100;
    v.FrameTop = 50;
    v.FrameWidth = 240;
    v.FrameHeight = 320;
    v.AspectRatio = AspectRatioOf(320, 240);
    UpdateFitFlags(v, kClient);
    return v;
}

struct Step { std::int32_t x, y; };

ViewState Drag(ViewState v, Step press, std::initializer_list<Step> moves, ButtonsAndKeys shift = kLeft) {
    MouseDown(v, press.x, press.y);
    for (Step m : moves) MouseMove(v, kClient, shift, m.x, m.y);
    return v;
}

TEST(MousePress, StoresWhatItsPositionDragsInTheHandlesPrecedence) {
    struct Case { Step at; DragTarget drag; const char* why; } cases[] = {
        {{200, 200}, DragTarget::Frame, "inside"},
        {{338, 210}, DragTarget::WidthHandle, "inner half of the width handle: FrameLeft + FrameWidth - 2 at the centre row"},
        {{343, 210}, DragTarget::WidthHandle, "outer half of the width handle"},
        {{344, 210}, DragTarget::Pan, "4 from the centre is outside the zone"},
        {{220, 368}, DragTarget::HeightHandle, "inner half of the height handle"},
        {{100, 200}, DragTarget::Pan, "on the outline, away from the handles"},
        {{340, 100}, DragTarget::Pan, "on the right edge, away from its handle"},
        {{50, 20}, DragTarget::Pan, "outside"},
    };
    for (const auto& c : cases) {
        ViewState v = Frame();
        v.ImageLeft = -30;
        MouseDown(v, c.at.x, c.at.y);
        EXPECT_EQ(v.Drag, c.drag) << c.why;
        EXPECT_EQ(v.PanAnchorX, c.at.x);
        EXPECT_EQ(v.PanBaseLeft, -30);
        MouseUp(v);
        EXPECT_EQ(v.Drag, DragTarget::Pan);
    }
}

TEST(MouseMove, PointerShapesInTheirPrecedence) {
    struct Case { Step at; bool picturefits; CursorShape shape; } cases[] = {
        {{200, 200}, true, CursorShape::SizeAll},        // inside
        {{50, 20}, true, CursorShape::Arrow},            // outside, nothing to pan
        {{50, 20}, false, CursorShape::SizeAll},         // outside, the picture can be panned
        {{338, 210}, true, CursorShape::SizeHorizontal}, // width handle beats inside
        {{220, 368}, true, CursorShape::SizeVertical},   // height handle beats inside
    };
    for (const auto& c : cases) {
        ViewState v = c.picturefits ? Frame(600, 400) : Frame();
        EXPECT_EQ(MouseMove(v, kClient, ButtonsAndKeys{}, c.at.x, c.at.y).cursor, c.shape) << c.at.x << "," << c.at.y;
    }
    // A frame so small that both handle zones overlap: the width handle wins.
    ViewState tiny = Frame();
    tiny.FrameWidth = 6;
    tiny.FrameHeight = 8;
    EXPECT_EQ(MouseMove(tiny, kClient, ButtonsAndKeys{}, 104, 56).cursor, CursorShape::SizeHorizontal);
}

TEST(MouseMove, FrameFollowsThePointerAndStopsAtTheBoundsWithoutDeadZone) {
    // Picture 2000 x 1500 panned to (-1500, -1100): its far edges at 500 and 400.
    ViewState v = Frame();
    v.ImageLeft = -1500;
    v.ImageTop = -1100;
    v = Drag(v, {200, 200}, {{210, 205}});
    EXPECT_EQ(v.FrameLeft, 110);
    EXPECT_EQ(v.FrameTop, 55);

    v = Drag(v, {210, 205}, {{500, 300}});  // the right edge stops at the picture's: 500 - 240
    EXPECT_EQ(v.FrameLeft, 260);
    EXPECT_EQ(v.FrameTop, 80);              // and the bottom edge at 400 - 320
    MouseMove(v, kClient, kLeft, 495, 295);  // turning back moves at once
    EXPECT_EQ(v.FrameLeft, 255);
    EXPECT_EQ(v.FrameTop, 75);

    MouseMove(v, kClient, kLeft, 0, 0);  // the near edges stop at 0 ...
    EXPECT_EQ(v.FrameLeft, 0);
    EXPECT_EQ(v.FrameTop, 0);
    MouseMove(v, kClient, kLeft, 7, 3);  // ... and follow again from there
    EXPECT_EQ(v.FrameLeft, 7);
    EXPECT_EQ(v.FrameTop, 3);
}

TEST(MouseMove, AFrameWiderThanThePictureEndsEachMoveAtTheFarEdge) {
    ViewState v = Frame(200, 1500);  // the picture ends at x = 200
    v = Drag(v, {200, 200}, {{150, 200}});
    EXPECT_EQ(v.FrameLeft, -40);  // far-edge rule applied last: 200 - 240
}

TEST(MouseMove, SizingKeepsTheAspectRatioWithExtendedRounding) {
    ViewState v = Drag(Frame(), {338, 210}, {{103, 210}});  // width 3
    EXPECT_EQ(v.FrameWidth, 3);
    EXPECT_EQ(v.FrameHeight, 4);
    v = Frame();
    v = Drag(v, {220, 368}, {{220, 56}});  // height 6
    EXPECT_EQ(v.FrameHeight, 6);
    EXPECT_EQ(v.FrameWidth, 5);
    EXPECT_EQ(v.FrameLeft, 100);  // the left and top edges stay
    EXPECT_EQ(v.FrameTop, 50);
}

TEST(MouseMove, SizingPastThePictureKeepsTheLastAcceptedSize) {
    ViewState v = Frame(600, 1500);  // picture's right edge at 600
    v = Drag(v, {338, 210}, {{580, 210}, {650, 210}});
    EXPECT_EQ(v.FrameWidth, 480);  // 580 - 100, accepted; 650 is past the edge
    EXPECT_EQ(v.FrameHeight, 640);
    v = Frame(2000, 500);  // picture's bottom edge at 500: a width of 400 needs a height of 533
    v = Drag(v, {338, 210}, {{400, 210}, {500, 210}});
    EXPECT_EQ(v.FrameWidth, 300);
    EXPECT_EQ(v.FrameHeight, 400);
}

TEST(MouseMove, AHandleDraggedOntoOrPastTheOppositeEdgeStopsAtOnePixel) {
    ViewState v = Drag(Frame(), {338, 210}, {{100, 210}});
    EXPECT_EQ(v.FrameWidth, 1);
    EXPECT_EQ(v.FrameHeight, 1);  // Round(1.33) = 1
    v = Drag(Frame(), {338, 210}, {{20, 210}});
    EXPECT_EQ(v.FrameWidth, 1);
    v = Drag(Frame(), {220, 368}, {{220, 10}});
    EXPECT_EQ(v.FrameHeight, 1);
    EXPECT_EQ(v.FrameWidth, 1);
    // A wide target: a width of 1 would give a height of Round(0.4) = 0, so 2 is the least.
    ViewState wide = Frame();
    wide.AspectRatio = AspectRatioOf(128, 320);
    wide = Drag(wide, {338, 210}, {{90, 210}});
    EXPECT_EQ(wide.FrameWidth, 2);
    EXPECT_EQ(wide.FrameHeight, 1);
    // The flattest and the tallest targets: the least side lies a billion pixels out
    // (Round(1073741824 / 2147483647) = 1), and is found without stepping there.
    ViewState flat = Frame(INT32_MAX, INT32_MAX);
    flat.AspectRatio = AspectRatioOf(1, INT32_MAX);
    flat = Drag(flat, {338, 210}, {{90, 210}});
    EXPECT_EQ(flat.FrameWidth, 1073741824);
    EXPECT_EQ(flat.FrameHeight, 1);
    ViewState tall = Frame(INT32_MAX, INT32_MAX);
    tall.AspectRatio = AspectRatioOf(INT32_MAX, 1);
    tall = Drag(tall, {220, 368}, {{220, 10}});
    EXPECT_EQ(tall.FrameHeight, 1073741824);
    EXPECT_EQ(tall.FrameWidth, 1);
}

TEST(MouseMove, DraggingActsOnlyWithExactlyTheLeftButton) {
    const ButtonsAndKeys others[] = {{.left = true, .ctrl = true}, {.left = true, .shift = true},
                                 {.left = true, .alt = true},  {.left = true, .right = true},
                                 {.right = true},              {}};
    for (ButtonsAndKeys s : others) {
        ViewState v = Drag(Frame(), {200, 200}, {{260, 240}}, s);
        EXPECT_EQ(v.FrameLeft, 100);
        EXPECT_EQ(v.FrameTop, 50);
        EXPECT_EQ(MouseMove(v, kClient, s, 260, 240).repaintCount, 0);
    }
}

TEST(MouseMove, WidthHandleWinsOverAFrameMoveFromTheSamePress) {
    ViewState v = Drag(Frame(), {338, 210}, {{300, 210}});
    EXPECT_EQ(v.Drag, DragTarget::WidthHandle);  // the press was inside the frame too
    EXPECT_EQ(v.FrameLeft, 100);
    EXPECT_EQ(v.FrameWidth, 200);
}

TEST(MouseMove, PanningMovesThePictureWithinItsBoundsOnAxesThatDoNotFit) {
    ViewState v = Frame(1000, 400);  // wider than the view, not higher
    v = Drag(v, {600, 450}, {{500, 300}});
    EXPECT_EQ(v.ImageLeft, -100);
    EXPECT_EQ(v.ImageTop, 0);  // fits vertically: never panned
    MouseMove(v, kClient, kLeft, 0, 300);  // far bound: 700 - 1000
    EXPECT_EQ(v.ImageLeft, -300);
    MouseMove(v, kClient, kLeft, 10, 300);  // back at once
    EXPECT_EQ(v.ImageLeft, -290);
    MouseMove(v, kClient, kLeft, 900, 300);  // near bound
    EXPECT_EQ(v.ImageLeft, 0);
    EXPECT_EQ(v.FrameLeft, 100);  // the frame keeps its client position
    ViewState fits = Drag(Frame(600, 400), {600, 450}, {{500, 300}});
    EXPECT_EQ(fits.ImageLeft, 0);
    EXPECT_EQ(MouseMove(fits, kClient, kLeft, 400, 300).repaintCount, 0);
}

TEST(MouseMove, AFrameStepRepaintsWhereTheFrameWasAndIsAPanTheWholeView) {
    // Frame() covers [100, 345) x [50, 375): its outline 100..340 x 50..370, the
    // width handle 336..344 x 206..214 and the height handle 216..224 x 366..374.
    ViewState tiny = Frame();
    tiny.FrameLeft = tiny.FrameTop = 0;
    tiny.FrameWidth = 3;
    tiny.FrameHeight = 4;
    ViewState origin = Frame();
    origin.FrameLeft = origin.FrameTop = 0;
    struct Case {
        ViewState start;
        Step press, to;
        int repaintCount;
        std::optional<ClientRect> changed;
        const char* why;
    } cases[] = {
        {Frame(), {200, 200}, {210, 205}, 1, ClientRect{100, 50, 355, 380},
         "moved by (10, 5): the new place is [110, 355) x [55, 380)"},
        {Frame(), {200, 200}, {150, 180}, 1, ClientRect{50, 30, 345, 375}, "moved by (-50, -20)"},
        {Frame(), {200, 200}, {600, 200}, 1, ClientRect{100, 50, 700, 375},
         "moved to a left edge of 500: its width handle would end at 745, cut at the client's 700"},
        {origin, {200, 200}, {150, 150}, 1, ClientRect{0, 0, 245, 325},
         "held at the near edges: only where it stays, [0, 245) x [0, 325)"},
        {Frame(), {338, 210}, {400, 210}, 1, ClientRect{100, 50, 405, 455},
         "width handle to 400: 300 x 400, handles around (400, 250) and (250, 450)"},
        {Frame(), {220, 368}, {220, 250}, 1, ClientRect{100, 50, 345, 375},
         "height handle to 250: 150 x 200 lies inside the old place"},
        {Frame(), {338, 210}, {600, 210}, 1, ClientRect{100, 50, 605, 500},
         "width handle to 600: 500 x 667 reaches below the client area, cut at its 500"},
        {tiny, {1, 1}, {8, 1}, 1, ClientRect{0, 0, 13, 16},
         "3 x 4 at the origin sized to 8 x 11: the handles' reach above and left of the client is cut at 0"},
        {Frame(600, 1500), {338, 210}, {650, 210}, 0, std::nullopt, "a size past the picture is refused: no repaint"},
        {Frame(1000, 400), {600, 450}, {500, 300}, 1, std::nullopt, "a pan moves the picture: the whole view"},
        {Frame(1000, 1000), {600, 450}, {500, 300}, 2, std::nullopt, "a pan on both axes: the whole view twice"},
    };
    for (const auto& c : cases) {
        ViewState v = c.start;
        MouseDown(v, c.press.x, c.press.y);
        const MoveOutcome out = MouseMove(v, kClient, kLeft, c.to.x, c.to.y);
        EXPECT_EQ(out.repaintCount, c.repaintCount) << c.why;
        ASSERT_EQ(out.changed.has_value(), c.changed.has_value()) << c.why;
        if (c.changed) {
            const ClientRect& r = *out.changed;
            EXPECT_EQ(r, *c.changed) << c.why << ": got [" << r.left << ", " << r.right << ") x [" << r.top << ", "
                                     << r.bottom << ")";
        }
    }
}

TEST(SimulatePress, AnchorsThePanAtTheOriginAndLeavesTheFrameModes) {
    ViewState v = Frame();
    v.FrameLeft = v.FrameTop = 0;
    SimulatePress(v);
    EXPECT_EQ(v.PanAnchorX, 0);
    EXPECT_EQ(v.Drag, DragTarget::Pan);
    v.FrameWidth = 3;  // a frame this small has the origin in its width handle's zone
    v.FrameHeight = 4;
    SimulatePress(v);
    EXPECT_EQ(v.Drag, DragTarget::WidthHandle);
}

}  // namespace
}  // namespace kadrix
