#include "output/size_limit.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/file_bytes.h"
#include "formats/jpeg_library.h"
#include "output/preview.h"
#include "output/save.h"
#include "program/shell.h"
#include "support/scratch_folder.h"
#include "support/started_state.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

Picture Photo() {
    Picture p;
    DecodeJpeg(ReadFileBytes(std::string(KADRIX_TEST_DATA) + "/peacock.default.jpeg"), p);
    return p;
}

std::size_t SizeAt(const Picture& p, int quality, bool progressive = false) {
    return EncodeJpeg(p, quality, progressive).size();
}

TEST(ChooseQuality, TheHighestQualityThatFits) {
    const Picture photo = Photo();
    for (const bool progressive : {false, true}) {
        const std::size_t at100 = SizeAt(photo, 100, progressive), at1 = SizeAt(photo, 1, progressive);
        for (const std::size_t limit : {at1, (at1 + at100) / 3, (at1 + at100) / 2, at100 - 1}) {
            const QualityChoice c = ChooseQuality(photo, 100, progressive, limit);
            ASSERT_TRUE(c.quality) << limit;
            EXPECT_LE(SizeAt(photo, *c.quality, progressive), limit);
            EXPECT_GT(SizeAt(photo, *c.quality + 1, progressive), limit) << "quality " << *c.quality;
        }
        // The quality in force is the ceiling, and with no limit it is taken as it is.
        EXPECT_EQ(ChooseQuality(photo, 70, progressive, at100).quality, 70);
        EXPECT_EQ(ChooseQuality(photo, 70, progressive, std::nullopt).quality, 70);
        const QualityChoice none = ChooseQuality(photo, 100, progressive, at1 - 1);
        EXPECT_FALSE(none.quality);
        EXPECT_EQ(none.smallestBytes, at1);
    }
}

TEST(DoesNotFit, NamesTheSizesWithTheSmallestRoundedUp) {
    EXPECT_EQ(DoesNotFitText(240, 320, 5, 6 * 1024 + 1), "240 x 320 does not fit in 5 KB: the smallest file is 7 KB (quality 1).");
    EXPECT_EQ(DoesNotFitText(200, 230, 1, 2048), "200 x 230 does not fit in 1 KB: the smallest file is 2 KB (quality 1).");
}

// The photo open at 100 per cent with a 200 x 230 target, saving into a scratch folder.
struct Limited : StartedState {
    ScratchFolder scratch{"limit"};
    Limited() {
        show(Photo());
        SetTargetSize(state.target, state.view, shell, shell, 200, 230);
        state.output.JpegQuality = 100;
        state.dialogs.LastSaveDir = scratch.dir();
    }
    std::vector<std::uint8_t> autoSave() {
        RunHandler(shell, [&] {
            AutoSave(state.picture, state.view, state.target, state.JpegImage, state.output, state.dialogs, shell);
        });
        const std::string path = scratch.path("Photo" + CounterText(state.output.FileCounter - 1) + ".jpg");
        return fs::exists(path) ? ReadFileBytes(path) : std::vector<std::uint8_t>();
    }
};

TEST(SizeLimit, OffLeavesEveryByteAsBeforeAndOnWritesTheCodecsFileAtTheChosenQuality) {
    Limited off;
    const std::vector<std::uint8_t> plain = off.autoSave();
    ASSERT_FALSE(plain.empty());
    const Picture crop = [&] {
        Picture p;
        DecodeJpeg(plain, p);
        return p;
    }();
    EXPECT_EQ(plain.size(), SizeAt(off.state.JpegImage.picture(), 100));
    ShowPreview(off.state.picture, off.state.view, off.state.target, off.state.output, off.shell);
    ASSERT_EQ(off.shell.previews.size(), 1u);
    EXPECT_EQ(off.shell.previews[0].second.find("quality"), std::string::npos);

    Limited on;
    on.state.output.SizeLimit = {true, std::int32_t(plain.size() / 1024 / 2)};
    const std::vector<std::uint8_t> limited = on.autoSave();
    ASSERT_FALSE(limited.empty());
    const std::size_t limit = std::size_t(on.state.output.SizeLimit.kilobytes) * 1024;
    EXPECT_LE(limited.size(), limit);
    // Worked out without the code under test: at 100 per cent with the frame at
    // the origin, the crop is the 100 x 75 photo on white, and the quality is the
    // first from the top whose file fits.
    const Picture photo = Photo();
    Picture target(200, 230, MakePixel(255, 255, 255));
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) target.set(x, y, photo.at(x, y));
    int q = 100;
    while (q > 1 && SizeAt(target, q) > limit) --q;
    EXPECT_EQ(limited, EncodeJpeg(target, q, false));
    EXPECT_GT(SizeAt(target, q + 1), limit);
    ShowPreview(on.state.picture, on.state.view, on.state.target, on.state.output, on.shell);
    ASSERT_EQ(on.shell.previews.size(), 1u);
    EXPECT_TRUE(on.shell.previews[0].second.ends_with(" KB, quality " + std::to_string(q) + ")"))
        << on.shell.previews[0].second;
}

TEST(SizeLimit, WhenNothingFitsNothingIsWrittenAndABoxSaysSo) {
    Limited s;
    s.state.output.SizeLimit = {true, 1};
    s.shell.saveDialogAnswer = s.scratch.path("chosen.jpg");
    AppState& st = s.state;
    RunHandler(s.shell,
               [&] { AutoSave(st.picture, st.view, st.target, st.JpegImage, st.output, st.dialogs, s.shell); });
    RunHandler(s.shell, [&] { SaveAs(st.picture, st.view, st.target, st.JpegImage, st.output, st.dialogs, s.shell); });
    ShowPreview(s.state.picture, s.state.view, s.state.target, s.state.output, s.shell);
    EXPECT_EQ(s.scratch.entries(), 0u);
    EXPECT_EQ(s.state.output.FileCounter, 0);
    EXPECT_TRUE(s.shell.previews.empty());
    ASSERT_EQ(s.shell.boxes.size(), 3u);
    for (const auto& box : s.shell.boxes) {
        EXPECT_TRUE(box.text.starts_with("200 x 230 does not fit in 1 KB: the smallest file is ")) << box.text;
        EXPECT_EQ(box.caption, "Kadrix");
        EXPECT_EQ(box.icon, BoxIcon::Information);
    }
}

TEST(SizeLimit, TheDialogShowsTheLimitInForceAndOkStoresIt) {
    StartedState s;
    s.state.output.SizeLimit = {false, 50};
    EditSizeLimit(s.state.output, s.shell);  // cancelled
    EXPECT_EQ(s.state.output.SizeLimit, (SizeLimitSetting{false, 50}));
    s.shell.sizeLimitAnswer = SizeLimitSetting{true, 20};
    EditSizeLimit(s.state.output, s.shell);
    EXPECT_EQ(s.shell.sizeLimitDialogs, (std::vector<SizeLimitSetting>{{false, 50}, {false, 50}}));
    EXPECT_EQ(s.state.output.SizeLimit, (SizeLimitSetting{true, 20}));
}

}  // namespace
}  // namespace kadrix
