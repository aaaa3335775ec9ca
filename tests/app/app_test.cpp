#include "app/app.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/paths.h"
#include "settings/settings.h"
#include "support/fake_shell.h"
#include "support/scratch_folder.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

struct Started {
    FakeShell shell;
    App app{shell, "/opt/kadrix/"};
    explicit Started(std::vector<std::string> args = {}) {
        shell.client = {615, 426};
        app.FormCreate(args, SettingsPlace{"", "/opt/kadrix/"});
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
        RunHandler(shell, [&] { app.FormCreate(c.args, SettingsPlace{"", "/opt/kadrix/"}); });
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

TEST(MouseOnTheWindow, StatusPanelTwoFollowsEveryMove) {
    Started s;
    s.app.FormResize();  // the window's first showing
    s.app.FormMouseDown(100, 100);
    s.app.FormMouseMove(ShiftState{.left = true}, 130, 120);
    EXPECT_EQ(s.shell.status[2], "30 20");
    EXPECT_EQ(s.shell.cursor, CursorShape::SizeAll);
    s.app.FormMouseUp();
    s.app.FormMouseMove(ShiftState{.ctrl = true}, 500, 400);
    EXPECT_EQ(s.shell.status[2], "30 20");
    EXPECT_EQ(s.shell.cursor, CursorShape::Arrow);  // the initial view area fits
}

TEST(Keys, ArrowsStepThroughTheFolderAndOtherKeysDoNothing) {
    ScratchFolder folder("keys");
    for (const char* name : {"a.png", "b.png", "c.png"})
        fs::copy_file(fs::path(KADRIX_TEST_DATA) / "basn2c08.png", folder.root() / name);
    Started s;
    s.app.OpenImage(folder.path("a.png"));
    const auto current = [&] { return FileNamePart(s.app.state().OpenDialogFileName); };
    struct Step { Key key; const char* file; } steps[] = {
        {Key::Right, "b.png"}, {Key::Down, "c.png"}, {Key::Other, "c.png"}, {Key::Left, "b.png"},
        {Key::Up, "a.png"},    {Key::Up, "c.png"},  // wraps to the end
    };
    for (const Step& step : steps) {
        s.app.FormKeyDown(step.key);
        EXPECT_EQ(current(), step.file);
    }
    EXPECT_TRUE(s.shell.boxes.empty());
}

TEST(Wheel, AwayFromTheUserZoomsOutTowardZoomsIn) {
    Started z;
    z.shell.client = {700, 500};
    z.app.state().SourceBitmap = Picture(1000, 1000, MakePixel(200, 100, 50));
    z.app.state().ShowSourceUnscaled();
    z.app.state().view.ScaledWidth = 1000;
    z.app.state().view.ScaledHeight = 1000;
    z.app.FormResize();
    z.app.FormMouseWheel(120);
    EXPECT_EQ(z.app.state().view.ScalePercent, 95);
    EXPECT_EQ(z.shell.status[1], "Scale 95%");
    z.app.FormMouseWheel(-60);
    EXPECT_EQ(z.app.state().view.ScalePercent, 95);
    z.app.FormMouseWheel(-60);
    EXPECT_EQ(z.app.state().view.ScalePercent, 100);
    z.app.FormKeyDown(Key::KeypadMinus);
    z.app.FormKeyDown(Key::KeypadMinus);
    EXPECT_EQ(z.app.state().view.ScalePercent, 90);
    z.app.FormKeyDown(Key::KeypadPlus);
    EXPECT_EQ(z.app.state().view.ScalePercent, 95);
}

}  // namespace
}  // namespace kadrix
