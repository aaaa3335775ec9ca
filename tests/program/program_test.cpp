#include <gtest/gtest.h>

#include "base/error.h"
#include "program/shell.h"
#include "program/state.h"
#include "support/started_state.h"

namespace kadrix {
namespace {

TEST(CheckMarks, TheSizeMenuShowsCheckedSizeItemAndOtherEntriesKeepTheirOwn) {
    AppState s;
    EXPECT_EQ(CheckedItems(s), std::vector<Component>{Component::N240x320});
    s.CheckedSizeItem = ComponentNumber(Component::OwnSizeItem);
    EXPECT_EQ(CheckedItems(s), std::vector<Component>{Component::OwnSizeItem});

    // A stored number of an entry outside the Size menu: "240 x 320" keeps the
    // radio mark, that entry carries one of its own, and keeps it after a preset.
    s.CheckedSizeItem = ComponentNumber(Component::N5);
    s.ExtraCheckedItem = Component::N5;
    EXPECT_EQ(CheckedItems(s), (std::vector<Component>{Component::N5, Component::N240x320}));
    s.CheckedSizeItem = ComponentNumber(Component::N128x128);
    EXPECT_EQ(CheckedItems(s), (std::vector<Component>{Component::N5, Component::N128x128}));
}

TEST(RunHandler, ShowsTheDefaultErrorReportAndGoesOn) {
    FakeShell shell;
    RunHandler(shell, [] { throw UserError("JPEG error #53"); });
    RunHandler(shell, [] { throw UserError("Done."); });
    RunHandler(shell, [] { throw std::bad_alloc(); });
    bool ran = false;
    RunHandler(shell, [&] { ran = true; });
    EXPECT_TRUE(ran);
    ASSERT_EQ(shell.boxes.size(), 3u);
    EXPECT_EQ(shell.boxes[0].text, "JPEG error #53.");
    EXPECT_EQ(shell.boxes[0].caption, "Kadrix");
    EXPECT_EQ(shell.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(shell.boxes[0].buttons, BoxButtons::Ok);
    EXPECT_EQ(shell.boxes[1].text, "Done.");
    EXPECT_EQ(shell.boxes[2].text, "Out of memory.");
}

}  // namespace
}  // namespace kadrix
