/*
 * Checks how extra output sizes are picked, named, offered in a dialog and stored. The kept list
 * lives in OutputSettings::MoreSizes and may mix shapes; a save writes only those of the target's
 * exact shape, and the dialog offers those along with matching presets. The tests go from the pure
 * functions to the whole dialog round, where a FakeShell plays the user and records the message
 * boxes. Each expected list also fixes the order of its sizes.
 */
#include "output/more_sizes.h"

#include <gtest/gtest.h>

#include "program/state.h"
#include "support/fake_shell.h"

namespace kadrix {

// gtest finds this through the argument's namespace, so it has to stand in kadrix itself and not
// in the unnamed namespace below.
void PrintTo(const SizeChoice& choice, std::ostream* out) {
    *out << OutputSizeText(choice.size) << (choice.checked ? " checked" : "");
}

namespace {

TargetSize Target(std::int32_t width, std::int32_t height) {
    TargetSize target;
    target.Width = width;
    target.Height = height;
    return target;
}

// The call's parentheses keep the commas of a braced list within one macro argument, which bare
// braces inside EXPECT_EQ would not.
std::vector<SizeChoice> Choices(std::initializer_list<SizeChoice> choices) { return choices; }

TEST(MoreSizes, OnlyKeptSizesOfExactlyTheTargetsShapeAreWrittenBesideIt) {
    OutputSettings output;
    // 480 x 640 and 720 x 960 are 3:4 like 240 x 320; 481 x 640 is a pixel off;
    // 240 x 320 is the target itself, which every save writes anyway.
    output.MoreSizes = {{480, 640}, {481, 640}, {128, 128}, {240, 320}, {720, 960}, {3, 4}};
    // Shape is exact proportion, not closeness: 481 * 320 = 153920 but 640 * 240 = 153600, so 481
    // x 640 drops out. 3 x 4 stays although it is smaller than the target, and the kept order is
    // preserved.
    EXPECT_EQ(SizesBesideTarget(output, Target(240, 320)),
              (std::vector<OutputSize>{{480, 640}, {720, 960}, {3, 4}}));
    EXPECT_EQ(SizesBesideTarget(output, Target(320, 240)), std::vector<OutputSize>{});
    EXPECT_EQ(SizesBesideTarget(output, Target(64, 64)), (std::vector<OutputSize>{{128, 128}}));
}

TEST(MoreSizes, NamesAndCaptionSuffix) {
    EXPECT_EQ(SizedPath("/a/b/Photo000.jpg", {480, 640}), "/a/b/Photo000_480x640.jpg");
    // Only the last dot of the file name starts the ending; the dots in the folder and in
    // "beach.final" stay, and .jpeg becomes .jpg.
    EXPECT_EQ(SizedPath("/a/b.d/beach.final.jpeg", {720, 960}), "/a/b.d/beach.final_720x960.jpg");
    EXPECT_EQ(SizedPath("beach", {1, 2}), "beach_1x2.jpg");
    EXPECT_EQ(MoreSizesSuffix(0), "");
    EXPECT_EQ(MoreSizesSuffix(1), " +1 size");
    EXPECT_EQ(MoreSizesSuffix(2), " +2 sizes");
}

TEST(MoreSizes, TheDialogShowsThePresetsAndKeptSizesOfTheShapeAndNamesTheOthers) {
    OutputSettings output;
    output.MoreSizes = {{720, 960}, {120, 160}, {300, 200}, {128, 128}};
    const MoreSizesRequest shown = MoreSizesShown(output, Target(240, 320));
    EXPECT_EQ(shown.heading, "Each save writes the checked sizes beside 240 x 320:");
    // 120 x 160 and 132 x 176 are the other 3:4 presets (240 x 320 is the
    // target); narrowest first.
    EXPECT_EQ(shown.sizes, Choices({{{120, 160}, true}, {{132, 176}, false}, {{720, 960}, true}}));
    EXPECT_EQ(shown.note, "Not written while the frame has another shape: 300 x 200, 128 x 128.");

    output.MoreSizes = {};
    const MoreSizesRequest none = MoreSizesShown(output, Target(176, 208));
    EXPECT_EQ(none.sizes, std::vector<SizeChoice>{});  // no other preset is 176:208
    EXPECT_EQ(none.note, "");
    EXPECT_EQ(MoreSizesShown(output, Target(64, 64)).sizes, Choices({{{128, 128}, false}}));
}

TEST(MoreSizes, AddTakesASizeOfTheFramesShapeAndRefusesAnythingElseInABox) {
    const std::vector<SizeChoice> shown = Choices({{{120, 160}, false}, {{720, 960}, true}});
    // An empty `after` means refused and a null `box` means no message. 0 x 0 and -3 x -4 would
    // pass a cross-multiplied shape test (0 = 0, -960 = -960), so the range needs its own refusal.
    struct Case {
        const char* typed;
        std::optional<std::vector<SizeChoice>> after;
        const char* box;
    } cases[] = {
        {"480 x 640", Choices({{{120, 160}, false}, {{480, 640}, true}, {{720, 960}, true}}), nullptr},
        {" 480X640 ", Choices({{{120, 160}, false}, {{480, 640}, true}, {{720, 960}, true}}), nullptr},
        {"120x160", Choices({{{120, 160}, true}, {{720, 960}, true}}), nullptr},  // already there: checked
        {"480 x 600", std::nullopt, "480 x 600 has another shape than the frame (240 x 320)."},
        {"240 x 320", std::nullopt, "240 x 320 is the frame's own size, which every save writes."},
        {"480", std::nullopt, "Type a size as width x height, such as 480 x 640, each side 1 to 65500."},
        {"0 x 0", std::nullopt, "Type a size as width x height, such as 480 x 640, each side 1 to 65500."},
        {"65503 x 87337", std::nullopt, "Type a size as width x height, such as 480 x 640, each side 1 to 65500."},
        {"-3 x -4", std::nullopt, "Type a size as width x height, such as 480 x 640, each side 1 to 65500."},
    };
    for (const auto& c : cases) {
        FakeShell shell;
        EXPECT_EQ(AddMoreSize(Target(240, 320), shell, c.typed, shown), c.after) << c.typed;
        if (c.box == nullptr) {
            EXPECT_TRUE(shell.boxes.empty()) << c.typed;
            continue;
        }
        ASSERT_EQ(shell.boxes.size(), 1u) << c.typed;
        EXPECT_EQ(shell.boxes[0].text, c.box);
        EXPECT_EQ(shell.boxes[0].owner, BoxOwner::ActiveDialog);  // over the dialog, which stays
    }
}

TEST(MoreSizes, OkKeepsTheCheckedSizesAndThoseOfOtherShapesCancelNothing) {
    OutputSettings output;
    output.MoreSizes = {{720, 960}, {300, 200}};
    FakeShell shell;
    shell.moreSizesTyped = {"480 x 640", "480 x 600"};
    shell.moreSizesToggle = {{720, 960}, {120, 160}};  // one unchecked, the preset checked
    ChooseMoreSizes(output, Target(240, 320), shell);
    ASSERT_EQ(shell.moreSizesShown.size(), 1u);
    EXPECT_EQ(shell.moreSizesAfterAdd.size(), 1u);  // the other shape was refused
    // Checked sizes come first, narrowest first; 300 x 200, never offered for this shape, is
    // carried over behind them.
    EXPECT_EQ(output.MoreSizes, (std::vector<OutputSize>{{120, 160}, {480, 640}, {300, 200}}));

    shell.moreSizesCancel = true;
    // Accepted, this toggle would uncheck 120 x 160, so the unchanged list proves that cancelling
    // discards it.
    shell.moreSizesToggle = {{120, 160}};
    ChooseMoreSizes(output, Target(240, 320), shell);
    EXPECT_EQ(output.MoreSizes, (std::vector<OutputSize>{{120, 160}, {480, 640}, {300, 200}}));
}

}  // namespace
}  // namespace kadrix
