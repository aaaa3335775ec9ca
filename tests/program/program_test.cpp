#include <gtest/gtest.h>

#include "base/error.h"
#include "program/extensions.h"
#include "program/shell.h"
#include "program/state.h"
#include "support/started_state.h"

namespace kadrix {
namespace {

TEST(CheckMarks, OnlyTheSizeEntryOfCheckedSizeItemIsChecked) {
    AppState s;
    EXPECT_EQ(CheckedItems(s), std::vector<Component>{Component::Size240x320});
    s.target.CheckedSizeItem = ComponentNumber(Component::OtherSize);
    EXPECT_EQ(CheckedItems(s), std::vector<Component>{Component::OtherSize});
    s.target.CheckedSizeItem = ComponentNumber(Component::Open);  // not a Size entry: no mark anywhere
    EXPECT_TRUE(CheckedItems(s).empty());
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

TEST(OpenDialogFilter, OffersEveryPictureFileThenEachFormatFromTheExtensionTable) {
    EXPECT_EQ(OpenDialogFilter(),
              "All accessible (*.bmp, *jpg, *jpeg, *gif, *png)|*.BMP;*.JPG;*.JPEG;*.GIF;*.PNG|BMP (*.bmp)|*.BMP|"
              "JPEG (*.jpg, *.jpeg)|*.JPG;*.JPEG|GIF (*.gif)|*.GIF|PNG (*.png)|*.PNG");
}

}  // namespace
}  // namespace kadrix
