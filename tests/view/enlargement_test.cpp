/*
 * Sends a table of frame widths and view scales through EnlargementHundredths and hands each
 * result to EnlargementText. The first yields the enlargement in hundredths, or no value where
 * none is needed; the second makes the label, which is empty for no value.
 */
#include "view/enlargement.h"

#include <gtest/gtest.h>

#include "program/state.h"

namespace kadrix {
namespace {

// A 1000 x 800 picture, the 240 x 320 target, the frame as wide as given in
// window pixels at the scale given.
struct Case {
    const char* what;
    // The width in picture pixels is frameWidth * 100 / scale: 240 at 200 % covers 120, and 240 /
    // 120 gives 200 hundredths.
    std::int32_t frameWidth, scale;
    std::optional<std::int32_t> hundredths;
    const char* text;
};

TEST(Enlargement, TheTargetsWidthOverTheFramesInPicturePixelsWhileThatIsLess) {
    const Case cases[] = {
        {"typed to 150 at 100 %: 240 / 150", 150, 100, 160, "Enlarged 1.60x"},
        {"as wide as the target", 240, 100, std::nullopt, ""},
        {"wider", 300, 100, std::nullopt, ""},
        {"239 pixels: 240 / 239 = 1.0042", 239, 100, 100, "Enlarged 1.00x"},
        {"zoomed to 200 %: 120 picture pixels", 240, 200, 200, "Enlarged 2.00x"},
        {"zoomed to 150 %: 160 picture pixels", 240, 150, 150, "Enlarged 1.50x"},
        {"zoomed to 50 %: 480 picture pixels", 240, 50, std::nullopt, ""},
        {"70 pixels: 3.4285... rounds to 3.43", 70, 100, 343, "Enlarged 3.43x"},
        {"at 3000 %, 30 pixels are 1: 240 times", 30, 3000, 24000, "Enlarged 240.00x"},
        {"narrower than a picture pixel counts as one", 10, 3000, 24000, "Enlarged 240.00x"},
        {"zoomed to nothing", 240, 0, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        PictureState picture;
        picture.SourceBitmap = Picture(1000, 800);
        ViewState view;
        view.FrameWidth = c.frameWidth;
        // Keeps the target's 3 : 4 shape; the integer division drops the fraction, so 70 wide
        // becomes 93 high.
        view.FrameHeight = c.frameWidth * 4 / 3;
        view.ScalePercent = c.scale;
        const TargetSize target;
        const std::optional<std::int32_t> hundredths = EnlargementHundredths(picture, view, target);
        EXPECT_EQ(hundredths, c.hundredths) << c.what;
        EXPECT_EQ(EnlargementText(hundredths), c.text) << c.what;
    }
    // No picture, nothing to enlarge.
    ViewState view;
    view.FrameWidth = 10;
    EXPECT_EQ(EnlargementHundredths(PictureState(), view, TargetSize()), std::nullopt);
    // The hundredths keep their leading zero: 105 is 1.05, not 1.5.
    EXPECT_EQ(EnlargementText(105), "Enlarged 1.05x");
}

}  // namespace
}  // namespace kadrix
