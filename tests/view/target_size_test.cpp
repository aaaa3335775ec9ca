/*
 * Checks the ways to choose a target size: presets, rotation, the shown picture's size and a typed
 * size. Each accepted choice updates the target and its checked menu item, and the preset and
 * rotation cases also follow it into the frame and the status text. A refused choice must leave
 * the previous target in place. The shell records status texts, repaints, message boxes and dialog
 * openings, so the tests read effects from it.
 */
#include "view/target_size.h"

#include <gtest/gtest.h>

#include "support/started_state.h"

namespace kadrix {
namespace {

// The tests rely on the starting state: a target of 240 x 320 with item 21 checked, and 640 as the
// remembered other width.
struct Started : StartedState {
    AppState& st() { return state; }
    ViewState& view() { return state.view; }
};

TEST(SizeMenu, EachPresetSetsTargetFrameStatusAndCheckMark) {
    struct Case { Component entry; std::int32_t w, h; int number; } cases[] = {
        {Component::Size128x128, 128, 128, 16}, {Component::Size120x160, 120, 160, 17},
        {Component::Size132x176, 132, 176, 18}, {Component::Size176x208, 176, 208, 19},
        {Component::Size176x220, 176, 220, 20}, {Component::Size240x320, 240, 320, 21},
    };
    for (const auto& c : cases) {
        Started s;
        // A frame away from the origin makes the reset to 0, 0 visible.
        s.view().FrameLeft = 40;
        s.view().FrameTop = 30;
        ChoosePresetSize(s.state.target, s.state.view, s.shell, s.shell, c.entry);
        EXPECT_EQ(s.st().target.Width, c.w);
        EXPECT_EQ(s.st().target.Height, c.h);
        EXPECT_EQ(s.view().FrameWidth, c.w);
        EXPECT_EQ(s.view().FrameHeight, c.h);
        EXPECT_EQ(s.view().FrameLeft, 0);
        EXPECT_EQ(s.view().FrameTop, 0);
        // The ratio is height over width. The cast matters: 208 / 176 in integers would be 1
        // instead of about 1.18.
        EXPECT_DOUBLE_EQ(s.view().AspectRatio, double(c.h) / c.w);
        EXPECT_EQ(s.shell.status[0], "Current size " + std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_EQ(s.st().target.CheckedSizeItem, c.number);
        EXPECT_EQ(CheckedItems(s.state), std::vector<Component>{c.entry});
        EXPECT_GE(s.shell.repaints, 1);
    }
}

TEST(SizeMenu, RotateFrameSwapsTheSizeAndKeepsTheCheckMark) {
    Started s;
    RotateFrame(s.state.target, s.state.view, s.shell, s.shell);
    EXPECT_EQ(s.shell.status[0], "Current size 320 x 240");
    EXPECT_EQ(s.view().FrameWidth, 320);
    EXPECT_EQ(s.st().target.CheckedSizeItem, 21);
    // Moved again so that the second rotation, which restores 240 x 320, also has a position to
    // reset.
    s.view().FrameLeft = 9;
    RotateFrame(s.state.target, s.state.view, s.shell, s.shell);
    EXPECT_EQ(s.st().target.Width, 240);
    EXPECT_EQ(s.st().target.Height, 320);
    EXPECT_EQ(s.view().FrameLeft, 0);
}

TEST(SizeMenu, ImageSizeTakesThePictureAsShownAndNeedsOne) {
    Started s;
    UseImageSize(s.state.picture, s.state.target, s.state.view, s.shell, s.shell);  // no picture: nothing at all
    EXPECT_EQ(s.st().target.Width, 240);
    EXPECT_EQ(s.st().target.CheckedSizeItem, 21);

    // The source is twice the shown size on each axis, so a target of 1000 x 750 can only come
    // from the scaled size.
    s.st().picture.SourceBitmap = Picture(2000, 1500, 0xFF000000u);
    s.view().ScaledWidth = 1000;  // shown at 50 per cent
    s.view().ScaledHeight = 750;
    UseImageSize(s.state.picture, s.state.target, s.state.view, s.shell, s.shell);
    EXPECT_EQ(s.st().target.Width, 1000);
    EXPECT_EQ(s.st().target.Height, 750);
    EXPECT_EQ(s.st().target.CheckedSizeItem, 23);
    EXPECT_EQ(CheckedItems(s.state), std::vector<Component>{Component::ImageSize});

    s.view().ScaledWidth = 0;  // zoomed to 0 per cent: nothing to take
    s.view().ScaledHeight = 0;
    UseImageSize(s.state.picture, s.state.target, s.state.view, s.shell, s.shell);
    EXPECT_EQ(s.st().target.Width, 1000);
}

TEST(SetSizeDialog, OkReadsTheFieldsWithFallbacksAndRefusesNonPositiveSizes) {
    struct Case {
        const char *width, *height;
        bool closes;
        std::int32_t w, h;
    } cases[] = {
        {"100", "150", true, 100, 150},
        {"abc", "100", true, 640, 100},  // letters read as 640
        {"100", "", true, 100, 480},     // empty reads as 480
        {"$10", "0x20", true, 16, 32},
        {"0", "100", false, 240, 320},
        {"100", "-5", false, 240, 320},
    };
    // A fresh state for each case means that 240 x 320 in the refused rows is the untouched
    // starting size.
    for (const auto& c : cases) {
        Started s;
        EXPECT_EQ(SetSizeDialogOk(s.state.target, s.state.view, s.shell, s.shell, s.shell, c.width, c.height), c.closes)
            << c.width << " x " << c.height;
        EXPECT_EQ(s.st().target.Width, c.w);
        EXPECT_EQ(s.st().target.Height, c.h);
        if (c.closes) {
            EXPECT_EQ(s.st().target.OtherWidth, c.w);
            EXPECT_EQ(s.st().target.OtherHeight, c.h);
            EXPECT_EQ(s.st().target.CheckedSizeItem, 24);
            EXPECT_TRUE(s.shell.boxes.empty());
        } else {
            ASSERT_EQ(s.shell.boxes.size(), 1u);
            EXPECT_EQ(s.shell.boxes[0].text, "Width and height must be larger then 0");
            EXPECT_EQ(s.shell.boxes[0].caption, "Kadrix");
            EXPECT_EQ(s.shell.boxes[0].icon, BoxIcon::None);
            // One bad field refuses both: with 100 and -5 the valid width is not stored either.
            EXPECT_EQ(s.st().target.OtherWidth, 640);
            EXPECT_EQ(s.st().target.CheckedSizeItem, 21);
        }
    }
}

// Opening the dialog leaves the check mark on the current size; item 24 is checked only once
// SetSizeDialogOk accepts a size.
TEST(SetSizeDialog, OtherSizeOpensTheDialogBesideTheWindowAndChecksNothing) {
    Started s;
    ChooseOtherSize(s.st().target, s.st().view, s.shell, s.shell, s.shell);
    ASSERT_EQ(s.shell.setSizeDialogAt.size(), 1u);
    EXPECT_EQ(s.shell.setSizeDialogAt[0], std::make_pair(120, 100));
    EXPECT_EQ(s.st().target.CheckedSizeItem, 21);
}

}  // namespace
}  // namespace kadrix
