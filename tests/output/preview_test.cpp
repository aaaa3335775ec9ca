#include "output/preview.h"

#include <gtest/gtest.h>

#include "support/started_state.h"

namespace kadrix {
namespace {

TEST(PreviewCaption, KilobytesRoundHalfToEven) {
    struct Case { std::size_t bytes; const char* caption; } cases[] = {
        {511, "Preview - 240x320 (0 KB)"},   {512, "Preview - 240x320 (0 KB)"},
        {1536, "Preview - 240x320 (2 KB)"},  {2560, "Preview - 240x320 (2 KB)"},
        {12800, "Preview - 240x320 (12 KB)"}, {13824, "Preview - 240x320 (14 KB)"},
    };
    for (const auto& c : cases) EXPECT_EQ(PreviewCaption(240, 320, c.bytes), c.caption) << c.bytes;
}

TEST(Preview, ShowsTheCropAfterAJpegRoundTripAndChangesNothing) {
    StartedState started;
    AppState& s = started.state;
    FakeShell& shell = started.shell;
    ShowPreview(s.picture, s.view, s.target, s.output, s.JpegImage.progressive(), shell);  // no picture: nothing
    EXPECT_TRUE(shell.previews.empty());

    started.show(Picture(500, 500, MakePixel(30, 160, 220)));
    SetTargetSize(s.target, s.view, shell, shell, 176, 220);
    const bool progressiveBefore = s.JpegImage.progressive();
    ShowPreview(s.picture, s.view, s.target, s.output, s.JpegImage.progressive(), shell);
    ASSERT_EQ(shell.previews.size(), 1u);
    const auto [picture, caption] = shell.previews[0];
    EXPECT_EQ(picture.width(), 176);
    EXPECT_EQ(picture.height(), 220);
    EXPECT_NEAR(GreenOf(picture.at(88, 110)), 160, 3);
    EXPECT_TRUE(caption.starts_with("Preview - 176x220 (")) << caption;
    EXPECT_EQ(s.output.FileCounter, 0);
    EXPECT_EQ(s.JpegImage.progressive(), progressiveBefore);
    // Again without a change: the same picture and caption.
    ShowPreview(s.picture, s.view, s.target, s.output, s.JpegImage.progressive(), shell);
    EXPECT_EQ(shell.previews[1].second, caption);
    EXPECT_TRUE(shell.previews[1].first == picture);
}

}  // namespace
}  // namespace kadrix
