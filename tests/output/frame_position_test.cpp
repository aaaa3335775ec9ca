#include "output/frame_position.h"

#include <gtest/gtest.h>

#include "output/render_target.h"
#include "support/started_state.h"
#include "view/mouse.h"

namespace kadrix {
namespace {

// An 800 x 600 gradient open at 100 per cent in a 700 x 500 client area.
struct Framing : StartedState {
    Framing() : StartedState({700, 500}) {
        Picture p(800, 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) p.set(x, y, MakePixel(std::uint8_t(x / 4), std::uint8_t(y / 3), 90));
        show(p);
    }
    bool type(const FramePlace& place) {
        return FramePositionOk(state.picture, state.view, shell, shell, shell, place);
    }
    Picture crop() const {
        return RenderTarget(state.picture.SourceBitmap, state.view, state.target.Width,
                            state.target.Height);
    }
};

TEST(FramePosition, ATypedPlaceSavesWhatADragToThatPlaceSaves) {
    Framing typed;
    EXPECT_EQ(CurrentFramePlace(typed.state.view), (FramePlace{0, 0, 240}));
    ASSERT_TRUE(typed.type({100, 50, 300}));
    EXPECT_EQ(CurrentFramePlace(typed.state.view), (FramePlace{100, 50, 300}));
    EXPECT_EQ(typed.shell.status[2], "100 50");

    // The same by mouse: the frame moved by 100, 50, then its width handle (in
    // the middle of its right edge) dragged to 300 pixels wide.
    Framing dragged;
    ViewState& v = dragged.state.view;
    MouseDown(v, 10, 10);
    MouseMove(v, dragged.shell.client, ButtonsAndKeys{.left = true}, 110, 60);
    MouseUp(v);
    MouseDown(v, v.FrameLeft + v.FrameWidth, v.FrameTop + v.FrameHeight / 2);
    MouseMove(v, dragged.shell.client, ButtonsAndKeys{.left = true}, v.FrameLeft + 300, 0);
    MouseUp(v);
    EXPECT_EQ(CurrentFramePlace(v), (FramePlace{100, 50, 300}));
    EXPECT_EQ(typed.state.view.FrameHeight, v.FrameHeight);
    EXPECT_TRUE(typed.crop() == dragged.crop());
}

TEST(FramePosition, PlacesOffThePictureAreRefusedWithTheRangeAndChangeNothing) {
    // The frame keeps the 240 x 320 shape: a width w is w * 4 / 3 high, so on the
    // 800 x 600 picture it is at most 450 wide (600 high); 240 wide it is 320 high.
    struct Case { FramePlace place; const char* text; } cases[] = {
        {{0, 0, 0}, "Width must be from 1 to 450."},
        {{0, 0, 451}, "Width must be from 1 to 450."},
        {{-1, 0, 240}, "Left must be from 0 to 560."},
        {{561, 0, 240}, "Left must be from 0 to 560."},
        {{0, 281, 240}, "Top must be from 0 to 280."},
        {{0, -5, 240}, "Top must be from 0 to 280."},
    };
    for (const Case& c : cases) {
        Framing f;
        const ViewState before = f.state.view;
        EXPECT_FALSE(f.type(c.place)) << c.text;
        ASSERT_EQ(f.shell.boxes.size(), 1u) << c.text;
        EXPECT_EQ(f.shell.boxes[0].text, c.text);
        EXPECT_EQ(f.shell.boxes[0].caption, "Frame position");
        EXPECT_EQ(f.shell.boxes[0].owner, BoxOwner::ActiveDialog);
        EXPECT_EQ(CurrentFramePlace(f.state.view), CurrentFramePlace(before)) << c.text;
    }
    Framing edge;
    EXPECT_TRUE(edge.type({350, 0, 450}));  // the far edges are on the picture
    EXPECT_EQ(CurrentFramePlace(edge.state.view), (FramePlace{350, 0, 450}));
}

TEST(FramePosition, ZoomedTheViewPansToShowTheFrame) {
    Framing f;
    f.shell.client = {300, 220};  // a view of 300 x 200 over the picture at 50 per cent: 400 x 300
    ApplyScale(f.state.picture, f.state.view, f.shell, 50, true);
    f.state.view.ScalePercent = 50;
    Framing big;
    big.shell.client = {200, 120};  // at 100 per cent the view shows 200 x 100 of the picture
    ASSERT_TRUE(big.type({400, 250, 60}));
    const ViewState& v = big.state.view;
    EXPECT_EQ(CurrentFramePlace(v), (FramePlace{400, 250, 60}));
    EXPECT_GE(v.FrameLeft, 0);
    EXPECT_LE(v.FrameLeft + v.FrameWidth, 200);
    EXPECT_GE(v.FrameTop, 0);
    EXPECT_LE(v.FrameTop + v.FrameHeight, 100);

    ASSERT_TRUE(f.type({100, 40, 120}));  // even numbers: exact at half size
    EXPECT_EQ(CurrentFramePlace(f.state.view), (FramePlace{100, 40, 120}));
}

TEST(FramePosition, TheDialogStartsFromTheFramesPlaceAndNeedsAPicture) {
    StartedState empty;
    ShowFramePosition(empty.state.picture, empty.state.view, empty.shell, empty.shell, empty.shell);
    EXPECT_TRUE(empty.shell.framePlacesShown.empty());

    Framing f;
    f.type({30, 20, 90});
    f.shell.framePlacesTyped = {{0, 0, 0}, {10, 10, 60}};  // the first is refused, the dialog stays
    ShowFramePosition(f.state.picture, f.state.view, f.shell, f.shell, f.shell);
    EXPECT_EQ(f.shell.framePlacesShown, (std::vector<FramePlace>{FramePlace{30, 20, 90}}));
    EXPECT_EQ(f.shell.frameHeightsShown, std::vector<std::int32_t>{120});
    EXPECT_EQ(f.shell.boxes.size(), 1u);
    EXPECT_EQ(CurrentFramePlace(f.state.view), (FramePlace{10, 10, 60}));
}

}  // namespace
}  // namespace kadrix
