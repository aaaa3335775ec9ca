/*
 * Drives ShowPreview against a fake shell that records each preview as a picture and a caption.
 * The state supplies the picture, view, target size and JPEG quality, and the result is read from
 * shell.previews right after the call, as the encode is not held back here. Expected pixels and
 * kilobytes come from calling RenderTarget, EncodeJpeg and DecodeJpeg on the same state.
 */
#include "output/preview.h"

#include <gtest/gtest.h>

#include "formats/jpeg_library.h"
#include "output/render_target.h"
#include "support/started_state.h"

namespace kadrix {
namespace {

TEST(PreviewCaption, KilobytesRoundHalfToEven) {
    // Apart from 511, each size is an odd multiple of 512 bytes and so a tie: 2560 / 1024 = 2.5
    // goes to 2, 13824 / 1024 = 13.5 to 14. Rounding half up would fail on 512, 2560 and 12800.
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
    ShowPreview(s.picture, s.view, s.target, s.output, s.SavesProgressive, shell,
                started.app.encoder());  // no picture: nothing
    EXPECT_TRUE(shell.previews.empty());

    started.show(Picture(500, 500, MakePixel(30, 160, 220)));
    SetTargetSize(s.target, s.view, shell, shell, 176, 220);
    const bool progressiveBefore = s.SavesProgressive;
    ShowPreview(s.picture, s.view, s.target, s.output, s.SavesProgressive, shell,
                started.app.encoder());
    ASSERT_EQ(shell.previews.size(), 1u);
    // Copied rather than bound by reference, because the second ShowPreview adds to shell.previews
    // and may move its elements.
    const auto [picture, caption] = shell.previews[0];
    EXPECT_EQ(picture.width(), 176);
    EXPECT_EQ(picture.height(), 220);
    // The picture has one colour, so the middle pixel needs a tolerance only for the JPEG's loss.
    EXPECT_NEAR(GreenOf(picture.at(88, 110)), 160, 3);
    EXPECT_TRUE(caption.starts_with("Preview - 176x220 (")) << caption;
    EXPECT_EQ(s.output.FileCounter, 0);
    EXPECT_EQ(s.SavesProgressive, progressiveBefore);
    // Again without a change: the same picture and caption.
    ShowPreview(s.picture, s.view, s.target, s.output, s.SavesProgressive, shell,
                started.app.encoder());
    EXPECT_EQ(shell.previews[1].second, caption);
    EXPECT_TRUE(shell.previews[1].first == picture);
}

// After a progressive JPEG was opened saves are progressive, but without the
// size limit the preview is the baseline file at the quality in force: its
// pixels and, in the caption, its size.
TEST(Preview, WithoutTheSizeLimitIsBaselineEvenAfterAProgressiveOpen) {
    StartedState started;
    AppState& s = started.state;
    FakeShell& shell = started.shell;
    Picture busy(300, 400);  // detail everywhere, so that the two encodings differ in size
    // The casts wrap modulo 256, so neighbouring pixels differ sharply: in row 0 red goes from 222
    // at x = 6 to 3 at x = 7.
    for (int y = 0; y < busy.height(); ++y)
        for (int x = 0; x < busy.width(); ++x)
            busy.set(x, y, MakePixel(std::uint8_t(x * 37 + y * 11), std::uint8_t(x * x + y * 7), std::uint8_t(x * y)));
    started.app.BeginOpenImage(std::string(KADRIX_TEST_DATA) + "/peacock.progressive.jpeg");
    ASSERT_TRUE(s.SavesProgressive);
    started.show(busy);
    SetTargetSize(s.target, s.view, shell, shell, 240, 320);
    ShowPreview(s.picture, s.view, s.target, s.output, s.SavesProgressive, shell,
                started.app.encoder());
    ASSERT_EQ(shell.previews.size(), 1u);

    const Picture crop = RenderTarget(s.picture.SourceBitmap, s.view, 240, 320);
    const std::vector<std::uint8_t> baseline = EncodeJpeg(crop, s.output.JpegQuality, false);
    const std::size_t progressiveBytes = EncodeJpeg(crop, s.output.JpegQuality, true).size();
    // Captions carry whole kilobytes, so if both encodings rounded to the same number the caption
    // check below could not tell them apart.
    ASSERT_NE(PreviewCaption(240, 320, baseline.size()), PreviewCaption(240, 320, progressiveBytes));
    EXPECT_EQ(shell.previews[0].second, PreviewCaption(240, 320, baseline.size()));
    Picture decoded;
    DecodeJpeg(baseline, decoded);
    // Compared with the decoded file, not with crop: the preview has to show the losses of the
    // encoding.
    EXPECT_TRUE(shell.previews[0].first == decoded);
    EXPECT_TRUE(s.SavesProgressive);  // saves stay progressive
}

}  // namespace
}  // namespace kadrix
