#include "output/size_limit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>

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

// The crop of Limited below, as it must come out: at 100 per cent with the
// frame at the origin, the 100 x 75 photo on white.
Picture CropOnWhite() {
    const Picture photo = Photo();
    Picture crop(200, 230, MakePixel(255, 255, 255));
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) crop.set(x, y, photo.at(x, y));
    return crop;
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

// A stop that stays false changes nothing; one already made true ends the
// search and the encode with EncodeStopped, whichever encoding it would have
// come to first: the one at the quality in force, the search's at quality 1,
// or the plain encode without a limit.
TEST(EncodeTarget, AStopEndsItWithEncodeStoppedAndOneNeverSetChangesNothing) {
    const Picture photo = Photo();
    const std::size_t at100 = SizeAt(photo, 100), at1 = SizeAt(photo, 1);
    struct Case { const char* what; std::optional<std::size_t> limit; } cases[] = {
        {"no limit", std::nullopt},
        {"fits at the quality in force", at100},
        {"searched", (at1 + at100) / 2},
        {"nothing fits", at1 - 1},
    };
    for (const Case& c : cases) {
        std::atomic<bool> stop{false};
        const EncodedTarget plain = EncodeTarget(photo, 100, false, c.limit);
        const EncodedTarget watched = EncodeTarget(photo, 100, false, c.limit, &stop);
        EXPECT_EQ(watched.bytes, plain.bytes) << c.what;
        EXPECT_EQ(watched.choice.quality, plain.choice.quality) << c.what;
        EXPECT_EQ(watched.choice.smallestBytes, plain.choice.smallestBytes) << c.what;
        stop = true;
        EXPECT_THROW(EncodeTarget(photo, 100, false, c.limit, &stop), EncodeStopped) << c.what;
        if (c.limit) {
            EXPECT_THROW(ChooseQuality(photo, 100, false, c.limit, &stop), EncodeStopped) << c.what;
        }
    }
}

TEST(ChooseQuality, SkipsNoQualityWhereTheFileGrowsAsTheQualityFalls) {
    // Noise in a small picture: its file does not shrink steadily as the quality falls.
    Picture noise(73, 19);
    std::uint32_t seed = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            noise.set(x, y, MakePixel(std::uint8_t(seed >> 24), std::uint8_t(seed >> 16), std::uint8_t(seed >> 8)));
        }
    std::vector<std::size_t> sizes(101);
    for (int q = 1; q <= 100; ++q) sizes[std::size_t(q)] = SizeAt(noise, q);
    // A limit of the size at a quality whose file is smaller than the one below
    // it: the quality below does not fit, this one and maybe some above do.
    int dips = 0;
    for (int q = 2; q <= 100; ++q) {
        const std::size_t limit = sizes[std::size_t(q)];
        if (limit >= sizes[std::size_t(q - 1)]) continue;
        ++dips;
        for (const int max : {q, std::min(q + 5, 100), 100}) {
            int highest = max;  // the first from the top that fits
            while (sizes[std::size_t(highest)] > limit) --highest;
            EXPECT_EQ(ChooseQuality(noise, max, false, limit).quality, highest) << "limit " << limit << ", max " << max;
        }
    }
    EXPECT_GT(dips, 0);
}

// The search against trying every quality, over pictures whose sizes fall
// steadily and pictures whose sizes do not, baseline and progressive, with
// limits at the sizes where a file is smaller than the one below it, just
// under a range of sizes, and under the smallest.
TEST(ChooseQuality, AgreesWithTryingEveryQuality) {
    const auto noise = [](int width, int height, std::uint32_t seed) {
        Picture p(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                seed = seed * 1103515245u + 12345u;
                p.set(x, y, MakePixel(std::uint8_t(seed >> 24), std::uint8_t(seed >> 16), std::uint8_t(seed >> 8)));
            }
        return p;
    };
    Picture sparse(120, 72, MakePixel(128, 128, 128));
    for (int i = 0; i < 300; ++i) sparse.set(i * 37 % 120, i * 11 % 72, MakePixel(255, std::uint8_t(i), 0));
    Picture gradient(97, 61);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x) gradient.set(x, y, MakePixel(std::uint8_t(x * 2), std::uint8_t(y * 4), 77));
    const struct {
        const char* name;
        Picture picture;
    } cases[] = {{"noise 73 x 19", noise(73, 19, 12345)}, {"noise 40 x 56", noise(40, 56, 4)},
                 {"sparse", sparse}, {"gradient", gradient}, {"photo", Photo()}};
    for (const auto& c : cases)
        for (const bool progressive : {false, true}) {
            std::vector<std::size_t> sizes(101);
            for (int q = 1; q <= 100; ++q) sizes[std::size_t(q)] = SizeAt(c.picture, q, progressive);
            std::vector<std::size_t> limits = {sizes[1] - 1};
            for (int q = 2; q <= 100; ++q)
                if (sizes[std::size_t(q)] < sizes[std::size_t(q - 1)]) limits.push_back(sizes[std::size_t(q)]);
            for (const int q : {1, 10, 25, 50, 75, 99, 100}) limits.push_back(sizes[std::size_t(q)] - 1);
            for (const std::size_t limit : limits)
                for (const int max : {100, 60}) {
                    int highest = max;
                    while (highest >= 1 && sizes[std::size_t(highest)] > limit) --highest;
                    const QualityChoice choice = ChooseQuality(c.picture, max, progressive, limit);
                    const std::string where = std::string(c.name) + (progressive ? ", progressive" : "") +
                                              ", limit " + std::to_string(limit) + ", max " + std::to_string(max);
                    if (highest < 1) {
                        EXPECT_FALSE(choice.quality) << where;
                        EXPECT_EQ(choice.smallestBytes, sizes[1]) << where;
                        continue;
                    }
                    ASSERT_EQ(choice.quality, highest) << where;
                    EXPECT_EQ(choice.file, EncodeJpeg(c.picture, highest, progressive)) << where;
                }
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
    void preview() {
        ShowPreview(state.picture, state.view, state.target, state.output, state.SavesProgressive, shell,
                    app.encoder());
    }
    std::vector<std::uint8_t> autoSave() {
        RunHandler(shell, [&] {
            AutoSave(state.picture, state.view, state.target, state.SavesProgressive, state.output, state.dialogs, shell,
                     shell, app.encoder());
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
    EXPECT_EQ(plain.size(), SizeAt(CropOnWhite(), 100));
    off.preview();
    ASSERT_EQ(off.shell.previews.size(), 1u);
    EXPECT_EQ(off.shell.previews[0].second.find("quality"), std::string::npos);

    Limited on;
    on.state.output.SizeLimit = {true, std::int32_t(plain.size() / 1024 / 2)};
    const std::vector<std::uint8_t> limited = on.autoSave();
    ASSERT_FALSE(limited.empty());
    const std::size_t limit = std::size_t(on.state.output.SizeLimit.kilobytes) * 1024;
    EXPECT_LE(limited.size(), limit);
    // Worked out without the code under test: the crop, and the quality as the
    // first from the top whose file fits.
    const Picture target = CropOnWhite();
    int q = 100;
    while (q > 1 && SizeAt(target, q) > limit) --q;
    EXPECT_EQ(limited, EncodeJpeg(target, q, false));
    EXPECT_GT(SizeAt(target, q + 1), limit);
    on.preview();
    ASSERT_EQ(on.shell.previews.size(), 1u);
    EXPECT_TRUE(on.shell.previews[0].second.ends_with(" KB, quality " + std::to_string(q) + ")"))
        << on.shell.previews[0].second;
}

TEST(SizeLimit, PreviewShowsTheFileASaveWritesAfterAProgressiveOpen) {
    Limited s;
    s.app.BeginOpenImage(std::string(KADRIX_TEST_DATA) + "/peacock.progressive.jpeg");
    ASSERT_TRUE(s.state.SavesProgressive);  // saves are progressive now
    s.show(Photo());
    const Picture crop = CropOnWhite();
    s.state.output.SizeLimit = {true, std::int32_t(SizeAt(crop, 100, true) / 1024 / 2)};
    s.preview();
    const std::vector<std::uint8_t> file = s.autoSave();
    ASSERT_FALSE(file.empty());
    int q = 100;  // the quality the file was written at
    while (q > 1 && EncodeJpeg(crop, q, true) != file) --q;
    ASSERT_EQ(EncodeJpeg(crop, q, true), file);
    ASSERT_EQ(s.shell.previews.size(), 1u);
    EXPECT_EQ(s.shell.previews[0].second, PreviewCaption(200, 230, file.size(), q));
    Picture decoded;
    DecodeJpeg(file, decoded);
    EXPECT_TRUE(s.shell.previews[0].first == decoded);
}

TEST(SizeLimit, WhenNothingFitsNothingIsWrittenAndABoxSaysSo) {
    Limited s;
    s.state.output.SizeLimit = {true, 1};
    s.shell.saveDialogAnswer = s.scratch.path("chosen.jpg");
    AppState& st = s.state;
    RunHandler(s.shell,
               [&] {
                   AutoSave(st.picture, st.view, st.target, st.SavesProgressive, st.output, st.dialogs, s.shell, s.shell,
                            s.app.encoder());
               });
    RunHandler(s.shell, [&] {
        SaveAs(st.picture, st.view, st.target, st.SavesProgressive, st.output, st.dialogs, s.shell, s.shell,
               s.app.encoder());
    });
    s.preview();
    EXPECT_EQ(s.scratch.entries(), 0u);
    EXPECT_TRUE(s.shell.saveDialogs.empty());  // Save As asked for no name first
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
