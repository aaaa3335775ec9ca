#include "app/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "base/paths.h"
#include "output/save.h"
#include "settings/settings.h"
#include "settings/settings_commands.h"
#include "program/build_config.h"
#include "support/fake_shell.h"
#include "support/scratch_folder.h"
#include "support/started_state.h"
#include "view/frame_drawing.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

struct Started {
    FakeShell shell;
    TestEncodeWorker encodes;
    TestDecodeWorker decodes;
    App app{shell, "/opt/kadrix/", &decodes};
    explicit Started(std::vector<std::string> args = {}) {
        app.encoder().useWorker(encodes);
        shell.client = {615, 426};
        app.Start(args, SettingsPlace{"", "/opt/kadrix/"});
    }
};

TEST(Start, WithoutSettingsStartsWithTheDefaults) {
    Started s;
    const AppState& st = s.app.state();
    EXPECT_EQ(s.shell.caption, "Kadrix");
    EXPECT_EQ(s.shell.status[0], "Current size 240 x 320");
    EXPECT_EQ(s.shell.status[2], "0 0");
    EXPECT_EQ(st.target.CheckedSizeItem, 21);
    EXPECT_EQ(st.target.Width, 240);
    EXPECT_EQ(st.target.Height, 320);
    EXPECT_EQ(st.view.FrameWidth, 240);
    EXPECT_EQ(st.view.FrameHeight, 320);
    EXPECT_DOUBLE_EQ(st.view.AspectRatio, 320.0 / 240.0);
    EXPECT_EQ(st.view.ScalePercent, 100);
    EXPECT_EQ(st.view.ScaleStep, 5);
    // The initial view area, measured before the stored placement.
    EXPECT_EQ(st.view.ScaledWidth, 614);
    EXPECT_EQ(st.view.ScaledHeight, 406);
    EXPECT_EQ(st.output.JpegQuality, 70);
    EXPECT_EQ(st.output.AutoFileName, "Photo");
    EXPECT_EQ(st.output.FileCounter, 0);
    EXPECT_TRUE(st.output.AutoSaveEnabled);
    EXPECT_EQ(st.dialogs.OpenDir, "/opt/kadrix/");
    EXPECT_EQ(st.dialogs.SaveDir, "/opt/kadrix/");
    EXPECT_EQ(st.dialogs.LastSaveDir, "/opt/kadrix/");
    EXPECT_EQ(st.folder.Path, "none");
    EXPECT_TRUE(st.picture.SourceBitmap.empty());
    EXPECT_EQ(s.shell.windowLeft, 0);
    EXPECT_EQ(s.shell.windowTop, 0);
    EXPECT_EQ(s.shell.windowWidth, 700);
    EXPECT_EQ(s.shell.windowHeight, 500);
    EXPECT_TRUE(s.shell.boxes.empty());
}

TEST(Start, CommandLineExtensionIsTestedAfterLowerCasing) {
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
        TestDecodeWorker decodes;
        App app(shell, "/opt/kadrix/", &decodes);
        RunHandler(shell, [&] { app.Start(c.args, SettingsPlace{"", "/opt/kadrix/"}); });
        ASSERT_FALSE(app.stepping().waiting());
        ASSERT_EQ(shell.boxes.size(), 1u) << c.args.front();
        EXPECT_EQ(shell.boxes.front().text, c.box);
        EXPECT_EQ(shell.boxes.front().owner, std::string(c.box).starts_with("Cannot") ? BoxOwner::MainWindow : BoxOwner::None);
        EXPECT_EQ(shell.caption, "Kadrix");
        EXPECT_TRUE(app.state().picture.SourceBitmap.empty());
    }
}

TEST(WindowResized, SizesPanelOneClampsThePictureAndRepaints) {
    Started s;
    ViewState& v = s.app.state().view;
    v.ScaledWidth = 2000;
    v.ScaledHeight = 1500;
    v.ImageLeft = -1500;
    s.shell.client = {800, 600};
    const int before = s.shell.repaints;
    s.app.WindowResized();
    EXPECT_EQ(s.shell.panelWidth[1], 572);
    EXPECT_FALSE(v.FitsHorizontally);
    EXPECT_EQ(v.ImageLeft, -1200);
    EXPECT_EQ(s.shell.repaints, before + 1);
    EXPECT_EQ(v.FrameLeft, 0);  // the frame belongs to the client area
}

TEST(MenuOpen, EnablesAutoSaveRotateAndPasteFromTheState) {
    Started s;
    s.app.FileMenuOpening();
    EXPECT_TRUE(s.shell.enabled[Component::AutoSave]);
    s.app.state().output.AutoSaveEnabled = false;
    s.app.FileMenuOpening();
    EXPECT_FALSE(s.shell.enabled[Component::AutoSave]);

    s.app.OptionsMenuOpening();
    EXPECT_FALSE(s.shell.enabled[Component::RotateImage]);
    EXPECT_FALSE(s.shell.enabled[Component::PasteFromClipboard]);
    s.shell.clipboard = Picture(3, 3, 0xFF000000u);
    s.app.state().picture.SourceBitmap = Picture(2, 2, 0xFF000000u);
    s.app.OptionsMenuOpening();
    EXPECT_TRUE(s.shell.enabled[Component::RotateImage]);
    EXPECT_TRUE(s.shell.enabled[Component::PasteFromClipboard]);
}

TEST(HelpMenu, OpensTheHelpPageBesideTheProgramAndTheHomePage) {
    Started s;
    s.app.Run(Component::ViewHelp);
    s.app.Run(Component::VisitHomePage);
    ASSERT_EQ(s.shell.opened.size(), 2u);
    // No page beside the program: the installed one in the prefix's data folder.
    EXPECT_EQ(s.shell.opened[0], ShippedFile("/opt/kadrix/", kDataFromProgram, "help.htm"));
    EXPECT_NE(s.shell.opened[0], "/opt/kadrix/help.htm");
    EXPECT_EQ(s.shell.opened[1], kHomePageUrl);
    s.app.Run(Component::About);
    s.app.Run(Component::Exit);
    EXPECT_EQ(s.shell.aboutShown, 1);
    EXPECT_EQ(s.shell.closeRequests, 1);

    ScratchFolder portable("portable");
    std::ofstream(portable.path("help.htm")) << "<p>help</p>";
    FakeShell shell;
    App app(shell, portable.dir());
    app.Run(Component::ViewHelp);
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0], portable.dir() + "help.htm");
}

TEST(MouseOnTheWindow, StatusPanelTwoFollowsEveryMove) {
    Started s;
    s.app.WindowResized();  // the window's first showing
    MouseDown(s.app.state().view, 100, 100);
    s.app.MouseMove(ButtonsAndKeys{.left = true}, 130, 120);
    EXPECT_EQ(s.shell.status[2], "30 20");
    EXPECT_EQ(s.shell.cursor, CursorShape::SizeAll);
    MouseUp(s.app.state().view);
    s.app.MouseMove(ButtonsAndKeys{.ctrl = true}, 500, 400);
    EXPECT_EQ(s.shell.status[2], "30 20");
    EXPECT_EQ(s.shell.cursor, CursorShape::Arrow);  // the initial view area fits
}

// A drag of the width handle that leaves the frame fewer picture pixels than
// the target has: the warning says so and the frame is painted red; dragged
// back, neither.
TEST(MouseOnTheWindow, TheEnlargementWarningAndTheFramesColourFollowADrag) {
    StartedState s;
    s.show(Picture(1000, 800, MakePixel(128, 128, 128)));
    const auto frameCorner = [&] {
        Picture canvas(615, 426);
        s.app.PaintView(canvas, MakePixel(0, 0, 0), {0, 0, 615, 426});
        return canvas.at(0, 0);
    };
    s.app.ShowEnlargement();
    EXPECT_EQ(s.shell.status.count(int(StatusPanel::Enlargement)), 0u);  // nothing to say, nothing said
    EXPECT_EQ(frameCorner(), kFrameBlue);
    s.app.MouseDown(240, 160);  // the width handle
    s.app.MouseMove(ButtonsAndKeys{.left = true}, 150, 160);
    s.app.ShowEnlargement();
    EXPECT_EQ(s.shell.status[int(StatusPanel::Enlargement)], "Enlarged 1.60x");
    EXPECT_EQ(frameCorner(), kFrameWarning);
    s.app.MouseMove(ButtonsAndKeys{.left = true}, 240, 160);
    MouseUp(s.app.state().view);
    s.app.ShowEnlargement();
    EXPECT_EQ(s.shell.status[int(StatusPanel::Enlargement)], "");
    EXPECT_EQ(frameCorner(), kFrameBlue);
}

TEST(MouseOnTheWindow, AFrameDragRepaintsTheFramesPlacesAPanTheWholeView) {
    Started s;
    s.app.state().view.ScaledWidth = 2000;  // a picture wider than the view, to pan
    s.app.WindowResized();
    const int whole = s.shell.repaints;
    MouseDown(s.app.state().view, 100, 100);
    s.app.MouseMove(ButtonsAndKeys{.left = true}, 130, 120);  // the 240 x 320 frame to (30, 20)
    EXPECT_EQ(s.shell.repaints, whole);
    // Its place before, [0, 245) x [0, 325), and after, [30, 275) x [20, 345).
    EXPECT_EQ(s.shell.areaRepaints, (std::vector<ClientRect>{{0, 0, 275, 345}}));
    MouseUp(s.app.state().view);
    MouseDown(s.app.state().view, 500, 100);
    s.app.MouseMove(ButtonsAndKeys{.left = true}, 450, 100);
    EXPECT_EQ(s.shell.repaints, whole + 1);
    EXPECT_EQ(s.shell.areaRepaints.size(), 1u);
}

TEST(Keys, ArrowsStepThroughTheFolderAndOtherKeysDoNothing) {
    ScratchFolder folder("keys");
    for (const char* name : {"a.png", "b.png", "c.png"})
        fs::copy_file(fs::path(KADRIX_TEST_DATA) / "basn2c08.png", folder.root() / name);
    Started s;
    s.app.BeginOpenImage(folder.path("a.png"));
    const auto current = [&] { return FileNamePart(s.app.state().dialogs.OpenDialogFileName); };
    struct Step { Key key; const char* file; } steps[] = {
        {Key::Right, "b.png"}, {Key::Down, "c.png"}, {Key::Other, "c.png"}, {Key::Left, "b.png"},
        {Key::Up, "a.png"},    {Key::Up, "c.png"},  // wraps to the end
    };
    for (const Step& step : steps) {
        s.app.KeyDown(step.key);
        EXPECT_EQ(current(), step.file);
    }
    EXPECT_TRUE(s.shell.boxes.empty());
}

TEST(Wheel, AwayFromTheUserZoomsOutTowardZoomsIn) {
    Started z;
    z.shell.client = {700, 500};
    z.app.state().picture.SourceBitmap = Picture(1000, 1000, MakePixel(200, 100, 50));
    z.app.state().picture.ShowSourceUnscaled();
    z.app.state().view.ScaledWidth = 1000;
    z.app.state().view.ScaledHeight = 1000;
    z.app.WindowResized();
    z.app.MouseWheel(120);
    EXPECT_EQ(z.app.state().view.ScalePercent, 95);
    EXPECT_EQ(z.shell.status[1], "Scale 95%");
    z.app.MouseWheel(-60);
    EXPECT_EQ(z.app.state().view.ScalePercent, 95);
    z.app.MouseWheel(-60);
    EXPECT_EQ(z.app.state().view.ScalePercent, 100);
    z.app.KeyDown(Key::ZoomOut);
    z.app.KeyDown(Key::ZoomOut);
    EXPECT_EQ(z.app.state().view.ScalePercent, 90);
    z.app.KeyDown(Key::ZoomIn);
    EXPECT_EQ(z.app.state().view.ScalePercent, 95);
}

// Right, then at once a command: the read of the next file ends while the
// command's modal dialog or box runs, whose event loop hands the result over.
// The command acts on the picture shown when it was chosen, which stays shown
// under its dialog; the file read meanwhile is shown once the command is done.
TEST(CommandsDuringARead, ActOnThePictureShownWhenChosenAndShowTheNewOneAfter) {
    ScratchFolder folder("during-read");
    fs::copy_file(fs::path(KADRIX_TEST_DATA) / "hat.bmp", folder.root() / "a.bmp");
    fs::copy_file(fs::path(KADRIX_TEST_DATA) / "basn2c08.png", folder.root() / "b.png");
    const auto pixelBytes = [](const Picture& p) {
        return std::string(reinterpret_cast<const char*>(p.data()), p.pixelCount() * sizeof(Pixel));
    };
    const auto fileBytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct Case {
        const char* command;
        SizeLimitSetting limit;
        // Runs the command; what it made: the file written, the preview shown, the box.
        std::function<std::string(StartedState&)> run;
    } cases[] = {
        {"Save As", {false, 50}, [&](StartedState& s) { s.app.Run(Component::SaveAs); return fileBytes(folder.path("out.jpg")); }},
        // Under the limit the crop is encoded before the dialog asks for a name.
        {"Save As under the limit", {true, 50},
         [&](StartedState& s) { s.app.Run(Component::SaveAs); return fileBytes(folder.path("out.jpg")); }},
        {"Preview", {false, 50},
         [&](StartedState& s) {
             s.app.Run(Component::Preview);
             return s.shell.previews.back().second + pixelBytes(s.shell.previews.back().first);
         }},
        {"Preview under the limit", {true, 50},
         [&](StartedState& s) {
             s.app.Run(Component::Preview);
             return s.shell.previews.back().second + pixelBytes(s.shell.previews.back().first);
         }},
        // Nothing fits in one kilobyte: the box says so.
        {"AutoSave", {true, 1},
         [&](StartedState& s) {
             s.app.Run(Component::AutoSave);
             return s.shell.boxes.back().text;
         }},
    };
    for (const Case& c : cases) {
        StartedState s;
        s.state.reading.Preload = false;
        s.state.output.SizeLimit = c.limit;
        s.state.dialogs.LastSaveDir = folder.dir();
        s.shell.saveDialogAnswer = folder.path("out.jpg");
        s.app.BeginOpenImage(folder.path("a.bmp"));
        const std::string captionOfA = s.shell.caption;
        ASSERT_TRUE(captionOfA.starts_with("Kadrix - a.bmp (")) << captionOfA;
        const std::string expected = c.run(s);  // with nothing on its way

        s.decodes.hold = true;
        s.app.KeyDown(Key::Right);
        s.app.KeyUp(Key::Right);
        ASSERT_TRUE(s.app.stepping().waiting());
        bool handedOver = false;
        std::string captionWhileModal;
        s.shell.whileModal = [&] {
            if (handedOver) return;
            handedOver = true;
            s.decodes.finishNext();
            captionWhileModal = s.shell.caption;
        };
        const std::string made = c.run(s);
        s.shell.whileModal = nullptr;
        EXPECT_TRUE(handedOver) << c.command;
        EXPECT_TRUE(made == expected) << c.command << ": made from another picture";
        EXPECT_EQ(captionWhileModal, captionOfA) << c.command;
        EXPECT_FALSE(s.app.stepping().waiting()) << c.command;
        EXPECT_TRUE(s.shell.caption.starts_with("Kadrix - b.png (")) << c.command << ": " << s.shell.caption;
        EXPECT_EQ(FileNamePart(s.state.dialogs.OpenDialogFileName), "b.png") << c.command;
    }
}

// An AutoSave under the size limit is under way, its encode held, when
// something else comes. Every command (menu entries, their keys, Escape, the
// zoom keys and buttons) cancels it: the busy pointer and the note go at once,
// the encode's stop flag is set, and when the encode ends nothing is written,
// counted or remembered. Pointer work on the view, the wheel, menus opening and
// painting leave it running, and it is written when done. The preview cancels
// it too, and encodes in its place.
TEST(SaveUnderWay, EveryCommandCancelsItAndThenNothingIsWritten) {
    struct Case {
        const char* what;
        std::function<void(StartedState&)> come;
        bool cancels;
        bool encodesInstead = false;
    };
    // A command of the table, as its menu entry or button gives it.
    const auto command = [](Component c) { return [c](StartedState& s) { s.app.Run(c); }; };
    const Case cases[] = {
        {"Escape", [](StartedState& s) { s.app.KeyDown(Key::Escape); }, true},
        {"a zoom key", [](StartedState& s) { s.app.KeyDown(Key::ZoomIn); }, true},
        {"an arrow key", [](StartedState& s) { s.app.KeyDown(Key::Right); }, true},
        {"Next File", command(Component::NextFile), true},
        {"Open, cancelled", command(Component::Open), true},
        {"a drop", [](StartedState& s) { s.app.BeginOpenImage("/nonexistent/x.jpg"); }, true},
        {"Paste", command(Component::PasteFromClipboard), true},
        {"a size", command(Component::Size128x128), true},
        {"Image size", command(Component::ImageSize), true},
        {"Other size, cancelled", command(Component::OtherSize), true},
        {"Rotate frame", command(Component::RotateFrame), true},
        {"Rotate left", command(Component::RotateLeft), true},
        {"Adjust size", command(Component::FitToWindowButton), true},
        {"Settings, cancelled", command(Component::Settings), true},
        {"Size limit, cancelled", command(Component::SizeLimit), true},
        {"Frame position, cancelled", command(Component::FramePosition), true},
        {"About", command(Component::About), true},
        {"Help", command(Component::ViewHelp), true},
        {"Exit", command(Component::Exit), true},
        {"Preview", command(Component::Preview), true, true},
        {"the pointer", [](StartedState& s) { s.app.MouseMove(ButtonsAndKeys{}, 300, 200); }, false},
        {"a drag", [](StartedState& s) {
             MouseDown(s.app.state().view, 10, 10);
             s.app.MouseMove(ButtonsAndKeys{.left = true}, 30, 40);
             MouseUp(s.app.state().view);
         }, false},
        {"the wheel", [](StartedState& s) { s.app.MouseWheel(120); }, false},
        {"a menu opening", [](StartedState& s) { s.app.FileMenuOpening(); s.app.OptionsMenuOpening(); }, false},
        {"a repaint", [](StartedState& s) {
             Picture canvas(615, 426);
             s.app.PaintView(canvas, MakePixel(0, 0, 0), {0, 0, 615, 426});
         }, false},
    };
    for (const Case& c : cases) {
        ScratchFolder folder("save-under-way");
        StartedState s;
        s.show(Picture(600, 500, MakePixel(200, 120, 40)));
        s.state.output.SizeLimit = {true, 500};
        s.state.dialogs.LastSaveDir = folder.dir();
        s.shell.clipboard = Picture(30, 20, MakePixel(1, 2, 3));
        s.encodes.hold = true;
        s.app.Run(Component::AutoSave);
        ASSERT_EQ(s.encodes.heldCount(), 1u) << c.what;
        ASSERT_EQ(s.shell.workNotes, std::vector<std::string>{"Fitting into 500 KB..."}) << c.what;
        c.come(s);
        const bool encoding = !c.cancels || c.encodesInstead;
        EXPECT_EQ(s.encodes.heldStopped(0), c.cancels) << c.what;
        EXPECT_EQ(s.app.encoder().running(), encoding) << c.what;
        EXPECT_EQ(s.shell.workNotes.back().empty(), !encoding) << c.what;
        // The encode's busy pointer is gone with it; a read the command began keeps one of its own.
        const auto busy = std::count(s.shell.busyChanges.begin(), s.shell.busyChanges.end(), true) -
                          std::count(s.shell.busyChanges.begin(), s.shell.busyChanges.end(), false);
        EXPECT_EQ(busy, (encoding ? 1 : 0) + (s.app.stepping().waiting() ? 1 : 0)) << c.what;
        while (s.encodes.heldCount() > 0) s.encodes.finishNext();
        EXPECT_EQ(s.shell.previews.size(), c.encodesInstead ? 1u : 0u) << c.what;
        EXPECT_EQ(fs::exists(folder.path("Photo000.jpg")), !c.cancels) << c.what;
        EXPECT_EQ(s.state.output.FileCounter, c.cancels ? 0 : 1) << c.what;
        EXPECT_EQ(s.state.dialogs.LastSaveDir, folder.dir()) << c.what;
    }
}

// Another save while one is under way: the first is cancelled and only the
// second is written, under the first name, as if the first had never been asked for.
TEST(SaveUnderWay, ASecondSaveReplacesTheFirst) {
    ScratchFolder folder("save-twice");
    StartedState s;
    s.show(Picture(600, 500, MakePixel(200, 120, 40)));
    s.state.dialogs.LastSaveDir = folder.dir();
    s.encodes.hold = true;
    s.app.Run(Component::AutoSave);
    s.app.Run(Component::AutoSave);
    ASSERT_EQ(s.encodes.heldCount(), 2u);
    EXPECT_TRUE(s.encodes.heldStopped(0));
    EXPECT_FALSE(s.encodes.heldStopped(1));
    s.encodes.finishNext();
    s.encodes.finishNext();
    EXPECT_EQ(folder.entries(), 1u);
    EXPECT_TRUE(fs::exists(folder.path("Photo000.jpg")));
    EXPECT_EQ(s.state.output.FileCounter, 1);
    EXPECT_EQ(s.shell.busyChanges, (std::vector<bool>{true, false, true, false}));
}

// A file read while a save encodes is shown once the save is done, as after a
// modal box: the save writes the picture shown when it was chosen, and the
// title names that picture until the file is written.
TEST(SaveUnderWay, AFileReadMeanwhileIsShownOnceTheSaveIsDone) {
    ScratchFolder folder("save-during-read");
    fs::copy_file(fs::path(KADRIX_TEST_DATA) / "hat.bmp", folder.root() / "a.bmp");
    fs::copy_file(fs::path(KADRIX_TEST_DATA) / "basn2c08.png", folder.root() / "b.png");
    StartedState s;
    s.state.reading.Preload = false;
    s.state.dialogs.LastSaveDir = folder.dir();
    s.app.BeginOpenImage(folder.path("a.bmp"));
    const std::string captionOfA = s.shell.caption;
    const Picture a = s.state.picture.SourceBitmap;
    s.decodes.hold = true;
    s.app.KeyDown(Key::Right);
    s.app.KeyUp(Key::Right);
    ASSERT_TRUE(s.app.stepping().waiting());
    s.encodes.hold = true;
    s.app.Run(Component::AutoSave);
    s.decodes.finishNext();
    EXPECT_EQ(s.shell.caption, captionOfA);
    EXPECT_TRUE(s.state.picture.SourceBitmap == a);
    s.encodes.finishNext();
    EXPECT_TRUE(fs::exists(folder.path("Photo000.jpg")));
    EXPECT_TRUE(s.shell.caption.starts_with("Kadrix - b.png (")) << s.shell.caption;
    EXPECT_FALSE(s.app.stepping().waiting());
}

// Every size the "Set size" dialog and the settings file take, from 1 to the
// largest whole number, driven through every handler that does arithmetic with it: the frame dragged,
// moved and sized to and past every edge, the frame turned, the picture's size
// taken, zoom, the settings' scale and step, the picture turned, preview and
// saving, painting, and the window made tiny. None may overflow (the sanitizer
// build stops at the first that does); the frame keeps a size of at least one
// pixel, and what cannot be made is reported.
TEST(ExtremeSizes, EveryHandlerCopesWithEverySizeThatCanBeTyped) {
    const char* sizes[][2] = {
        {"1", "1"},           {"1", "2147483647"},          {"2147483647", "1"},
        {"2147483647", "2147483647"}, {"65501", "20000"},   {"46341", "46341"},
        {"2", "2147483646"},  {"1073741824", "3"},
    };
    // The counter is at its top: the second AutoSave finds the first one's file.
    const std::set<std::string> reports{"JPEG error #41.", "Out of memory.", "Invalid floating point operation.",
                                        "Floating point division by zero.", CounterAtEndText()};
    constexpr std::int32_t kMin = INT_MIN, kMax = INT_MAX;
    const std::pair<std::int32_t, std::int32_t> points[] = {
        {1, 1}, {300, 200}, {-5, -5}, {614, 425}, {kMax, kMax}, {kMin, kMin}, {kMax, kMin}, {0, 0},
    };
    // A press beside a point of the frame, brought into the range a pointer has.
    const auto near = [](std::int64_t v) { return std::int32_t(std::clamp<std::int64_t>(v, kMin, kMax)); };
    const std::pair<int, int> pictures[] = {{300, 200}, {1, 1}, {1, 5000}};
    for (const auto& size : sizes) {
        for (const auto& [pictureWidth, pictureHeight] : pictures) {
            const std::string which = std::string(size[0]) + " x " + size[1] + " over " +
                                      std::to_string(pictureWidth) + " x " + std::to_string(pictureHeight);
            ScratchFolder folder("extreme");
            Started s;
            AppState& st = s.app.state();
            // The size as stored, with the other numbers at the ends of their ranges.
            std::ofstream(folder.path("set.ini"))
                << "[Settings]\nSizeX=" << size[0] << "\nSizeY=" << size[1] << "\nOtherX=" << size[0]
                << "\nOtherY=" << size[1] << "\nStep=2147483647\nFCount=2147483647\n"
                << "[Form Settings]\nLeft=-2147483648\nTop=2147483647\nWidth=2147483647\nHeight=2147483647\n";
            s.app.Start({}, SettingsPlace{folder.path("set.ini"), folder.dir()});
            ASSERT_EQ(std::to_string(st.target.Width) + " x " + std::to_string(st.target.Height),
                      std::string(size[0]) + " x " + size[1]);
            s.app.WindowResized();
            s.shell.clipboard = Picture(pictureWidth, pictureHeight, MakePixel(10, 20, 30));
            s.app.Run(Component::PasteFromClipboard);
            st.dialogs.LastSaveDir = folder.dir();
            s.shell.saveDialogAnswer = folder.path("out.jpg");
            ASSERT_TRUE(SetSizeDialogOk(st.target, st.view, s.shell, s.shell, s.shell, size[0], size[1])) << which;

            const auto drag = [&](std::int32_t x, std::int32_t y) {
                MouseDown(s.app.state().view, x, y);
                for (const auto& [px, py] : points) s.app.MouseMove(ButtonsAndKeys{.left = true}, px, py);
                MouseUp(s.app.state().view);
                EXPECT_GE(st.view.FrameWidth, 1) << which;
                EXPECT_GE(st.view.FrameHeight, 1) << which;
            };
            const auto dragEverything = [&] {
                const ViewState& v = st.view;
                drag(near(std::int64_t(v.FrameLeft) + 1), near(std::int64_t(v.FrameTop) + 1));  // the frame
                drag(near(std::int64_t(v.FrameLeft) + v.FrameWidth), near(std::int64_t(v.FrameTop) + v.FrameHeight / 2));
                drag(near(std::int64_t(v.FrameLeft) + v.FrameWidth / 2), near(std::int64_t(v.FrameTop) + v.FrameHeight));
                drag(near(std::int64_t(v.FrameLeft) - 10), near(std::int64_t(v.FrameTop) - 10));  // the picture
                Picture canvas(615, 426);
                s.app.PaintView(canvas, MakePixel(0, 0, 0), {0, 0, canvas.width(), canvas.height()});
            };
            const std::vector<std::function<void()>> steps = {
                dragEverything,
                [&] { s.app.Run(Component::RotateFrame); },
                dragEverything,
                [&] { s.app.Run(Component::ImageSize); },
                [&] { SetSizeDialogOk(st.target, st.view, s.shell, s.shell, s.shell, size[0], size[1]); },
                [&] { s.app.Run(Component::FitToWindowButton); },
                dragEverything,
                [&] { s.app.MouseWheel(120 * 30); },
                [&] { s.app.MouseWheel(-120 * 1000); },  // a fast spin
                [&] { SettingsDialogOk(st.picture, st.view, st.output, s.shell, s.shell, "0", "20", "10"); },
                dragEverything,
                [&] { s.app.MouseWheel(-120 * 30); },
                [&] { s.app.KeyDown(Key::ZoomIn); },
                [&] { s.app.Run(Component::TrueSizeButton); },
                [&] { SettingsDialogOk(st.picture, st.view, st.output, s.shell, s.shell, "1", "1", "1"); },
                dragEverything,
                [&] { s.app.Run(Component::Preview); },
                [&] { s.app.Run(Component::AutoSave); },
                [&] { s.app.Run(Component::SaveAs); },
                [&] { s.app.Run(Component::RotateLeft); },
                dragEverything,
                [&] { s.shell.client = {0, 0}; s.app.WindowResized(); },
                dragEverything,
                [&] { s.shell.client = {1, 1}; s.app.WindowResized(); },
                [&] { s.app.Run(Component::RotateRight); },
                dragEverything,
                [&] { s.app.Run(Component::Preview); },
                [&] { s.app.Run(Component::AutoSave); },
                [&] { s.app.WindowClosing(); },
            };
            for (const auto& step : steps) RunHandler(s.shell, step);
            for (const auto& box : s.shell.boxes) EXPECT_TRUE(reports.contains(box.text)) << which << ": " << box.text;
            EXPECT_EQ(st.output.FileCounter, 2147483647) << which;
        }
    }
}

}  // namespace
}  // namespace kadrix
