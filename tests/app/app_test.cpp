#include "app/app.h"

#include <gtest/gtest.h>

#include "settings/settings.h"
#include "support/fake_shell.h"

namespace kadrix {
namespace {

struct Started {
    FakeShell shell;
    App app{shell, "/opt/kadrix/"};
    explicit Started(std::vector<std::string> args = {}) {
        shell.client = {615, 426};
        app.FormCreate(args, NoSettings());
    }
};

TEST(FormCreate, WithoutSettingsStartsWithTheDefaults) {
    Started s;
    const AppState& st = s.app.state();
    EXPECT_EQ(s.shell.caption, "Kadrix");
    EXPECT_EQ(s.shell.status[0], "Current size 240 x 320");
    EXPECT_EQ(s.shell.status[2], "0 0");
    EXPECT_EQ(st.CheckedSizeItem, 21);
    EXPECT_EQ(st.TargetWidth, 240);
    EXPECT_EQ(st.TargetHeight, 320);
    EXPECT_EQ(st.view.FrameWidth, 240);
    EXPECT_EQ(st.view.FrameHeight, 320);
    EXPECT_DOUBLE_EQ(st.view.AspectRatio, 320.0 / 240.0);
    EXPECT_EQ(st.view.ScalePercent, 100);
    EXPECT_EQ(st.view.ScaleStep, 5);
    // The initial view area, measured before the stored placement.
    EXPECT_EQ(st.view.ScaledWidth, 614);
    EXPECT_EQ(st.view.ScaledHeight, 406);
    EXPECT_EQ(st.JpegQuality, 70);
    EXPECT_EQ(st.AutoFileName, "Photo");
    EXPECT_EQ(st.FileCounter, 0);
    EXPECT_TRUE(st.AutoSaveEnabled);
    EXPECT_EQ(st.OpenDir, "/opt/kadrix/");
    EXPECT_EQ(st.SaveDir, "/opt/kadrix/");
    EXPECT_EQ(st.LastSaveDir, "/opt/kadrix/");
    EXPECT_EQ(st.FolderPath, "none");
    EXPECT_TRUE(st.SourceBitmap.empty());
    EXPECT_EQ(s.shell.windowLeft, 0);
    EXPECT_EQ(s.shell.windowTop, 0);
    EXPECT_EQ(s.shell.windowWidth, 700);
    EXPECT_EQ(s.shell.windowHeight, 500);
    EXPECT_TRUE(s.shell.boxes.empty());
}

TEST(FormCreate, CommandLineExtensionIsTestedAfterLowerCasing) {
    // The files do not exist: an accepted extension reaches the reader, which
    // reports the file; any other gets "Unsupported format" before that.
    struct Case { std::vector<std::string> args; const char* box; } cases[] = {
        {{"/tmp/notes.txt"}, "Unsupported format"},
        {{"/tmp/noextension"}, "Unsupported format"},
        {{"/tmp/notes.txt", "/tmp/good.jpg"}, "Unsupported format"},  // the second argument is ignored
        {{"/tmp/kadrix-missing/PHOTO.JPG"}, "Cannot open file \"/tmp/kadrix-missing/PHOTO.JPG\". No such file or directory."},
        {{"/tmp/kadrix-missing/a.Png"}, "Image format error"},
    };
    for (const auto& c : cases) {
        FakeShell shell;
        App app(shell, "/opt/kadrix/");
        RunHandler(shell, [&] { app.FormCreate(c.args, NoSettings()); });
        ASSERT_EQ(shell.boxes.size(), 1u) << c.args.front();
        EXPECT_EQ(shell.boxes.front().text, c.box);
        EXPECT_EQ(shell.boxes.front().owner, std::string(c.box).starts_with("Cannot") ? BoxOwner::MainWindow : BoxOwner::None);
        EXPECT_EQ(shell.caption, "Kadrix");
        EXPECT_TRUE(app.state().SourceBitmap.empty());
    }
}

TEST(FormResize, SizesPanelOneClampsThePictureAndRepaints) {
    Started s;
    ViewState& v = s.app.state().view;
    v.ScaledWidth = 2000;
    v.ScaledHeight = 1500;
    v.ImageLeft = -1500;
    s.shell.client = {800, 600};
    const int before = s.shell.repaints;
    s.app.FormResize();
    EXPECT_EQ(s.shell.panelWidth[1], 572);
    EXPECT_FALSE(v.FitsHorizontally);
    EXPECT_EQ(v.ImageLeft, -1200);
    EXPECT_EQ(s.shell.repaints, before + 1);
    EXPECT_EQ(v.FrameLeft, 0);  // the frame belongs to the client area
}

TEST(MenuOpen, EnablesAutoSaveRotateAndPasteFromTheState) {
    Started s;
    s.app.N4Click();
    EXPECT_TRUE(s.shell.enabled[Component::N20]);
    s.app.state().AutoSaveEnabled = false;
    s.app.N4Click();
    EXPECT_FALSE(s.shell.enabled[Component::N20]);

    s.app.N3Click();
    EXPECT_FALSE(s.shell.enabled[Component::Rotateimage1]);
    EXPECT_FALSE(s.shell.enabled[Component::N15]);
    s.shell.clipboard = Picture(3, 3, 0xFF000000u);
    s.app.state().SourceBitmap = Picture(2, 2, 0xFF000000u);
    s.app.N3Click();
    EXPECT_TRUE(s.shell.enabled[Component::Rotateimage1]);
    EXPECT_TRUE(s.shell.enabled[Component::N15]);
}

TEST(HelpMenu, OpensTheHelpPageBesideTheProgramAndTheHomePage) {
    Started s;
    s.app.N11Click();
    s.app.Homepage1Click();
    ASSERT_EQ(s.shell.opened.size(), 2u);
    EXPECT_EQ(s.shell.opened[0], "/opt/kadrix/help.htm");
    EXPECT_EQ(s.shell.opened[1], KADRIX_HOME_PAGE_URL);
    s.app.N12Click();
    s.app.Esc1Click();
    EXPECT_EQ(s.shell.aboutShown, 1);
    EXPECT_EQ(s.shell.closeRequests, 1);
}

TEST(RunHandler, ShowsTheDefaultErrorReportAndGoesOn) {
    FakeShell shell;
    RunHandler(shell, [] { throw UserError("JPEG error #53"); });
    RunHandler(shell, [] { throw UserError("Done."); });
    bool ran = false;
    RunHandler(shell, [&] { ran = true; });
    EXPECT_TRUE(ran);
    ASSERT_EQ(shell.boxes.size(), 2u);
    EXPECT_EQ(shell.boxes[0].text, "JPEG error #53.");
    EXPECT_EQ(shell.boxes[0].caption, "Kadrix");
    EXPECT_EQ(shell.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(shell.boxes[0].buttons, BoxButtons::Ok);
    EXPECT_EQ(shell.boxes[1].text, "Done.");
}

}  // namespace
}  // namespace kadrix
