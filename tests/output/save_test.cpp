#include "output/save.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "base/file_bytes.h"
#include "base/replace_file.h"
#include "formats/jpeg_library.h"
#include "output/encode_thread.h"
#include "output/more_sizes.h"
#include "output/output_encoder.h"
#include "output/preview.h"
#include "output/render_target.h"
#include "output/size_limit.h"
#include "program/shell.h"
#include "support/scratch_folder.h"
#include "support/started_state.h"
#include "view/target_size.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

TEST(CounterText, FillsToThreeDigits) {
    struct Case { std::int32_t counter; const char* text; } cases[] = {
        {0, "000"}, {7, "007"}, {42, "042"}, {99, "099"}, {100, "100"}, {999, "999"}, {1234, "1234"}, {-5, "00-5"},
    };
    for (const auto& c : cases) EXPECT_EQ(CounterText(c.counter), c.text) << c.counter;
}

// A 600 x 400 gradient open at 100 per cent, saving into a scratch folder.
struct Saving : StartedState {
    ScratchFolder scratch{"save"};
    fs::path folder = scratch.root();
    Saving() : StartedState({700, 500}) {
        Picture p(600, 400);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x) p.set(x, y, MakePixel(std::uint8_t(x / 3), std::uint8_t(y / 2), 90));
        show(p);
        st().dialogs.LastSaveDir = dir();
        st().dialogs.SaveDir = dir();
    }
    AppState& st() { return state; }
    std::string dir() const { return scratch.dir(); }
    using Command = void (*)(const PictureState&, const ViewState&, const TargetSize&, bool, OutputSettings&,
                             DialogMemory&, Dialogs&);
    void run(Command command) {
        RunHandler(shell, [&] {
            command(state.picture, state.view, state.target, state.SavesProgressive, state.output, state.dialogs, shell);
        });
    }
    using SayingCommand = void (*)(const PictureState&, const ViewState&, const TargetSize&, bool,
                                   OutputSettings&, DialogMemory&, Dialogs&, StatusPanels&, OutputEncoder&);
    void run(SayingCommand command) {
        RunHandler(shell, [&] {
            command(state.picture, state.view, state.target, state.SavesProgressive, state.output, state.dialogs, shell,
                    shell, app.encoder());
        });
    }
    using Preview = void (*)(const PictureState&, const ViewState&, const TargetSize&, const OutputSettings&, bool,
                             Dialogs&, OutputEncoder&);
    void run(Preview preview) {
        RunHandler(shell, [&] {
            preview(state.picture, state.view, state.target, state.output, state.SavesProgressive, shell,
                    app.encoder());
        });
    }
};

Picture Decoded(const std::string& path) {
    Picture p;
    DecodeJpeg(ReadFileBytes(path), p);
    return p;
}

TEST(AutoSave, WritesNumberedFilesOfTheTargetSizeInTheLastSaveFolder) {
    Saving s;
    s.st().view.FrameLeft = 90;  // frame 240 x 320 at (90, 30)
    s.st().view.FrameTop = 30;
    s.run(AutoSave);
    s.run(AutoSave);
    EXPECT_TRUE(s.shell.boxes.empty());
    EXPECT_EQ(s.st().output.FileCounter, 2);
    const Picture first = Decoded(s.dir() + "Photo000.jpg");
    ASSERT_EQ(first.width(), 240);
    ASSERT_EQ(first.height(), 320);
    EXPECT_TRUE(fs::exists(s.folder / "Photo001.jpg"));
    // Each says what it wrote, with the kilobytes of the file.
    EXPECT_EQ(s.shell.passingNotes,
              (std::vector<std::string>{SavedNoteText("Photo000.jpg", fs::file_size(s.folder / "Photo000.jpg")),
                                        SavedNoteText("Photo001.jpg", fs::file_size(s.folder / "Photo001.jpg"))}));
    // At 100 per cent the crop is the frame's own pixels, within the JPEG's error.
    for (auto [x, y] : {std::pair{10, 10}, {120, 160}, {230, 300}}) {
        const Pixel want = s.st().picture.SourceBitmap.at(90 + x, 30 + y), got = first.at(x, y);
        EXPECT_NEAR(RedOf(got), RedOf(want), 4) << x << "," << y;
        EXPECT_NEAR(GreenOf(got), GreenOf(want), 4) << x << "," << y;
        EXPECT_NEAR(BlueOf(got), BlueOf(want), 4) << x << "," << y;
    }
}

TEST(AutoSave, SavedNoteRoundsTheKilobytesHalfToEven) {
    EXPECT_EQ(SavedNoteText("Photo003.jpg", 14 * 1024 + 511), "Saved Photo003.jpg (14 KB)");
    EXPECT_EQ(SavedNoteText("Photo003.jpg", 14 * 1024 + 512), "Saved Photo003.jpg (14 KB)");  // 14.5: to even
    EXPECT_EQ(SavedNoteText("a.jpg", 15 * 1024 + 512), "Saved a.jpg (16 KB)");
}

TEST(AutoSave, TheCounterStopsAtTheTopOfItsRange) {
    Saving s;
    s.st().output.FileCounter = 2147483647;
    s.run(AutoSave);
    EXPECT_TRUE(s.shell.boxes.empty());
    EXPECT_TRUE(fs::exists(s.folder / "Photo2147483647.jpg"));
    EXPECT_EQ(s.st().output.FileCounter, 2147483647);
}

// At the top the counter stays, so the next AutoSave would take the same name:
// it says so and leaves the file there as it is, the more sizes' files too.
TEST(AutoSave, AtTheTopOfItsRangeTheCounterWritesOverNoFile) {
    struct Case { const char* there; } cases[] = {{"Photo2147483647.jpg"}, {"Photo2147483647_480x640.jpg"}};
    for (const Case& c : cases) {
        Saving s;
        s.st().output.FileCounter = 2147483647;
        s.st().output.MoreSizes = {{480, 640}};
        std::ofstream(s.folder / c.there) << "mine";
        s.run(AutoSave);
        ASSERT_EQ(s.shell.boxes.size(), 1u) << c.there;
        EXPECT_EQ(s.shell.boxes[0].text, "The AutoSave counter is at its end: reset the files counter in Settings.");
        EXPECT_EQ(s.shell.boxes[0].caption, "Kadrix");
        EXPECT_EQ(ReadFileBytes((s.folder / c.there).string()), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'})) << c.there;
        EXPECT_EQ(s.scratch.entries(), 1u) << c.there;
        EXPECT_EQ(s.st().output.FileCounter, 2147483647);
        EXPECT_TRUE(s.shell.passingNotes.empty()) << c.there;
    }
}

TEST(AutoSave, FailuresKeepCounterAndFolder) {
    struct Case { const char* why; std::function<void(Saving&)> setUp; std::string text; } cases[] = {
        {"missing folder", [](Saving& s) { s.st().dialogs.LastSaveDir = s.dir() + "gone/"; },
         "Cannot create file \"@gone/Photo000.jpg\". No such file or directory."},
        {"too wide for JPEG", [](Saving& s) { s.st().target.Width = 70000; }, "JPEG error #41."},
        {"zoomed to nothing", [](Saving& s) { s.st().view.ScalePercent = 0; }, "Invalid floating point operation."},
        {"zoomed to nothing, frame moved", [](Saving& s) { s.st().view.ScalePercent = 0; s.st().view.FrameLeft = 5; },
         "Floating point division by zero."},
    };
    for (const auto& c : cases) {
        Saving s;
        const std::string before = s.st().dialogs.LastSaveDir;
        c.setUp(s);
        const std::string folderBefore = s.st().dialogs.LastSaveDir;
        s.run(AutoSave);
        ASSERT_EQ(s.shell.boxes.size(), 1u) << c.why;
        std::string text = c.text;
        if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, s.dir());
        EXPECT_EQ(s.shell.boxes[0].text, text) << c.why;
        EXPECT_EQ(s.shell.boxes[0].caption, "Kadrix");
        EXPECT_EQ(s.st().output.FileCounter, 0) << c.why;
        EXPECT_TRUE(s.shell.passingNotes.empty()) << c.why;  // the box does the talking
        EXPECT_EQ(s.st().dialogs.LastSaveDir, folderBefore) << c.why;
        EXPECT_FALSE(fs::exists(s.folder / "Photo000.jpg")) << c.why;
        EXPECT_EQ(std::distance(fs::directory_iterator(s.folder), fs::directory_iterator()), 0) << c.why;
    }
}

TEST(Output, ATargetJpegCannotHoldIsRefusedBeforeItIsMadeAndChangesNothing) {
    struct Size { const char* width; const char* height; const char* text; } sizes[] = {
        {"65501", "20000", "JPEG error #41."},
        {"20000", "65501", "JPEG error #41."},
        {"2147483647", "2147483647", "JPEG error #41."},
        {"65500", "65500", "Out of memory."},  // JPEG could hold it; the program does not allocate that much
        {"65500", "1", nullptr},               // the largest side JPEG holds is made
        {"1", "65500", nullptr},
    };
    struct Command { const char* name; void (*run)(Saving&); } commands[] = {
        {"Save As", [](Saving& s) { s.shell.saveDialogAnswer = s.dir() + "big.jpg"; s.run(SaveAs); }},
        {"AutoSave", [](Saving& s) { s.run(AutoSave); }},
        {"Preview", [](Saving& s) { s.run(ShowPreview); }},
    };
    for (const auto& size : sizes) {
        for (const auto& command : commands) {
            const std::string which = std::string(command.name) + " " + size.width + " x " + size.height;
            Saving s;
            ASSERT_TRUE(SetSizeDialogOk(s.state.target, s.state.view, s.shell, s.shell, s.shell, size.width,
                                        size.height))
                << which;
            command.run(s);
            if (size.text == nullptr) {
                EXPECT_TRUE(s.shell.boxes.empty()) << which;
                EXPECT_EQ(s.scratch.entries() + s.shell.previews.size(), 1u) << which;
                continue;
            }
            ASSERT_EQ(s.shell.boxes.size(), 1u) << which;
            EXPECT_EQ(s.shell.boxes[0].text, size.text) << which;
            EXPECT_EQ(s.scratch.entries(), 0u) << which;
            EXPECT_TRUE(s.shell.previews.empty()) << which;
            EXPECT_EQ(s.st().output.FileCounter, 0) << which;
            EXPECT_EQ(s.st().dialogs.LastSaveDir, s.dir()) << which;
        }
    }
}

TEST(SaveAs, SuggestsTheNumberedNameAndMovesTheNextAutoSave) {
    Saving s;
    s.st().output.FileCounter = 7;
    const fs::path elsewhere = s.folder / "out";
    fs::create_directory(elsewhere);
    s.shell.saveDialogAnswer = (elsewhere / "beach.jpg").string();
    s.run(SaveAs);
    ASSERT_EQ(s.shell.saveDialogs.size(), 1u);
    EXPECT_EQ(s.shell.saveDialogs[0].fileName, s.dir() + "Photo007");
    EXPECT_EQ(s.shell.saveDialogs[0].filter, "JPEG|*jpg");
    EXPECT_EQ(s.shell.saveDialogs[0].initialFolder, s.dir());
    EXPECT_TRUE(fs::exists(elsewhere / "beach.jpg"));
    EXPECT_EQ(s.st().output.FileCounter, 8);
    EXPECT_EQ(s.st().dialogs.LastSaveDir, elsewhere.string() + "/");
    s.run(AutoSave);
    EXPECT_TRUE(fs::exists(elsewhere / "Photo008.jpg"));
}

TEST(SaveAs, CancelChangesNothingAndWithAutoSaveOffTheLastNameStays) {
    Saving s;
    s.run(SaveAs);  // cancelled
    EXPECT_EQ(s.st().output.FileCounter, 0);
    EXPECT_EQ(s.st().dialogs.SaveDialogFileName, s.dir() + "Photo000");  // the suggestion stays
    s.st().output.AutoSaveEnabled = false;
    s.shell.saveDialogAnswer = s.dir() + "mine.jpg";
    s.run(SaveAs);
    EXPECT_EQ(s.shell.saveDialogs[1].fileName, s.dir() + "Photo000");
    EXPECT_EQ(s.st().output.FileCounter, 0);  // off: the counter stays
    s.run(SaveAs);
    EXPECT_EQ(s.shell.saveDialogs[2].fileName, s.dir() + "mine.jpg");

    Saving none;  // no picture: nothing, not even the dialog
    none.st().picture.SourceBitmap = Picture();
    none.run(SaveAs);
    none.run(AutoSave);
    EXPECT_TRUE(none.shell.saveDialogs.empty());
    EXPECT_EQ(none.st().output.FileCounter, 0);
}

TEST(SaveAs, AProgressiveOpenMakesProgressiveFilesUntilABaselineOne) {
    Saving s;
    const auto progressiveFlag = [&](const std::string& name) {
        return ReadJpegHeader(ReadFileBytes(s.dir() + name)).progressive;
    };
    s.run(AutoSave);
    EXPECT_FALSE(progressiveFlag("Photo000.jpg"));
    std::vector<std::uint8_t> progressive = EncodeJpeg(Picture(8, 8, MakePixel(1, 2, 3)), 75, true);
    const std::string path = s.dir() + "p.jpg";
    fs::remove(path);
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(progressive.data()),
                                                    std::streamsize(progressive.size()));
    }
    const Picture shown = s.st().picture.SourceBitmap;
    s.app.BeginOpenImage(path);  // opened as a drop opens it
    ASSERT_TRUE(s.st().SavesProgressive);
    s.show(shown);
    s.run(AutoSave);
    EXPECT_TRUE(progressiveFlag("Photo001.jpg"));
}

// Sets an environment variable for as long as it lives, then puts the old value back.
class EnvironmentFor {
public:
    EnvironmentFor(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentFor() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    EnvironmentFor(const EnvironmentFor&) = delete;
    EnvironmentFor& operator=(const EnvironmentFor&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A copy of a file's old bytes that a save cut short left in the folder becomes
// a visible backup, told in the status bar after the saved note.
TEST(AutoSave, TellsOfABackupMadeOfACopyAnEarlierSaveLeft) {
    Saving s;
    const ScratchFolder state("state");
    const EnvironmentFor stateHome("XDG_STATE_HOME", state.root().string());
    std::ofstream(s.dir() + ".kdx-old-0-0-0-AbC123", std::ios::binary) << "old bytes of a file long gone";
    s.run(AutoSave);
    EXPECT_TRUE(s.shell.boxes.empty());
    ASSERT_EQ(s.shell.passingNotes.size(), 1u);
    EXPECT_EQ(s.shell.passingNotes[0], SavedNoteText("Photo000.jpg", fs::file_size(s.folder / "Photo000.jpg")) +
                                           ". \"" + s.dir() +
                                           "unfinished-save.kadrix-backup\" holds a file's bytes before a save that "
                                           "did not finish");
    EXPECT_EQ(ReadFileBytes(s.dir() + "unfinished-save.kadrix-backup").size(), 29u);
}

// Where the old bytes of a file that must be written over in place can be kept
// nowhere (its folder and the state folder may not be written), the save asks
// first: no writes nothing and moves nothing, yes writes.
TEST(AutoSave, AsksBeforeWritingOverAFileWhoseOldBytesCanBeKeptNowhere) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to save as another user";
    for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
        Saving s;
        const ScratchFolder state("state");
        const EnvironmentFor stateHome("XDG_STATE_HOME", state.root().string());
        const std::string path = s.dir() + "Photo000.jpg";
        std::ofstream(path, std::ios::binary) << "old picture";
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        chmod(s.folder.c_str(), 0555);
        chmod(state.root().c_str(), 0555);
        s.shell.answers = {answer};
        ASSERT_EQ(seteuid(65534), 0);
        s.run(AutoSave);
        ASSERT_EQ(seteuid(0), 0);
        chmod(s.folder.c_str(), 0755);
        chmod(state.root().c_str(), 0755);
        ASSERT_EQ(s.shell.boxes.size(), 1u);
        EXPECT_EQ(s.shell.boxes[0].text, WriteWithoutCopyQuestion(path));
        EXPECT_EQ(s.shell.boxes[0].icon, BoxIcon::Warning);
        EXPECT_EQ(s.shell.boxes[0].buttons, BoxButtons::YesNo);
        const bool yes = answer == BoxAnswer::Yes;
        EXPECT_EQ(ReadFileBytes(path).size() == 11, !yes);
        EXPECT_EQ(s.st().output.FileCounter, yes ? 1 : 0);
        EXPECT_EQ(s.shell.passingNotes.size(), yes ? 1u : 0u);
    }
}

}  // namespace
}  // namespace kadrix

namespace kadrix {
namespace {

// Saves and the preview encode on a worker, held here until the test lets the
// encode finish: what the window shows meanwhile, and what happens once it is
// done. With the size limit on the status bar says what is searched for; the
// plain encode has only the busy pointer. Nothing is written, counted or
// remembered before the encode is done.
TEST(SavingInTheBackground, ShowsItWhileItRunsAndWritesOnlyOnceDone) {
    struct Case { const char* what; SizeLimitSetting limit; std::vector<std::string> notes; } cases[] = {
        {"without a limit", {false, 50}, {}},
        {"under the limit", {true, 5000}, {"Fitting into 5000 KB..."}},
    };
    for (const Case& c : cases) {
        Saving s;
        s.st().output.SizeLimit = c.limit;
        s.encodes.hold = true;
        s.run(AutoSave);
        ASSERT_EQ(s.encodes.heldCount(), 1u) << c.what;
        EXPECT_EQ(s.shell.busyChanges, std::vector<bool>{true}) << c.what;
        EXPECT_EQ(s.shell.workNotes, c.notes) << c.what;
        EXPECT_EQ(s.scratch.entries(), 0u) << c.what;
        EXPECT_EQ(s.st().output.FileCounter, 0) << c.what;
        EXPECT_TRUE(s.shell.passingNotes.empty()) << c.what;

        s.encodes.finishNext();
        EXPECT_EQ(s.shell.busyChanges, (std::vector<bool>{true, false})) << c.what;
        std::vector<std::string> notes = c.notes;
        if (!notes.empty()) notes.push_back("");  // taken away before the result is told
        EXPECT_EQ(s.shell.workNotes, notes) << c.what;
        ASSERT_TRUE(fs::exists(s.folder / "Photo000.jpg")) << c.what;
        EXPECT_EQ(s.st().output.FileCounter, 1) << c.what;
        EXPECT_EQ(s.shell.passingNotes,
                  std::vector<std::string>{SavedNoteText("Photo000.jpg", fs::file_size(s.folder / "Photo000.jpg"))})
            << c.what;
        EXPECT_FALSE(s.app.encoder().running()) << c.what;
    }
}

// Save As asks for the name on the window's thread: first, then encodes; under
// the size limit it encodes first, so that a crop that cannot fit is said before
// a name is asked for, and asks once the encode is done. Cancelled before then,
// it asks nothing and writes nothing.
TEST(SavingInTheBackground, SaveAsAsksForTheNameBeforeTheEncodeOrUnderTheLimitAfterIt) {
    for (const bool limited : {false, true}) {
        const char* what = limited ? "under the limit" : "without a limit";
        for (const bool cancelled : {false, true}) {
            Saving s;
            s.st().output.SizeLimit = {limited, 5000};
            s.shell.saveDialogAnswer = s.dir() + "chosen.jpg";
            s.encodes.hold = true;
            s.run(SaveAs);
            ASSERT_EQ(s.encodes.heldCount(), 1u) << what;
            EXPECT_EQ(s.shell.saveDialogs.size(), limited ? 0u : 1u) << what;
            if (cancelled) s.app.encoder().cancel();
            s.encodes.finishNext();
            EXPECT_EQ(s.shell.saveDialogs.size(), cancelled && limited ? 0u : 1u) << what << cancelled;
            EXPECT_EQ(fs::exists(s.folder / "chosen.jpg"), !cancelled) << what << cancelled;
            EXPECT_EQ(s.st().output.FileCounter, cancelled ? 0 : 1) << what << cancelled;
            EXPECT_EQ(s.st().dialogs.LastSaveDir, s.dir()) << what;
            EXPECT_EQ(s.shell.busyChanges.back(), false) << what << cancelled;
        }
    }
}

// The preview window shows once its encode is done; cancelled, never. Each
// picture of a job has its own outcome: one whose encode fails (libjpeg refuses
// a picture without pixels) leaves the next one encoded, and what done raises
// of it is shown in the default error report.
TEST(SavingInTheBackground, ThePreviewShowsWhenDoneAndAFailedEncodeIsReported) {
    Saving s;
    s.st().output.SizeLimit = {true, 5000};
    s.encodes.hold = true;
    s.run(ShowPreview);
    EXPECT_TRUE(s.shell.previews.empty());
    s.encodes.finishNext();
    ASSERT_EQ(s.shell.previews.size(), 1u);
    EXPECT_TRUE(s.shell.previews[0].second.starts_with("Preview - 240x320 (")) << s.shell.previews[0].second;

    s.run(ShowPreview);
    s.app.encoder().cancel();
    s.encodes.finishNext();
    EXPECT_EQ(s.shell.previews.size(), 1u);

    std::vector<EncodedPicture> handed;
    s.app.encoder().start(EncodeJob{{Picture(), Picture(8, 8, 0xFF336699u)}, 70, false, std::nullopt}, "Working...",
                          [&](std::vector<EncodedPicture>&& pictures) {
                              handed = std::move(pictures);
                              std::rethrow_exception(handed.at(0).failure);
                          });
    s.encodes.finishNext();
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_TRUE(handed[0].failure);
    EXPECT_FALSE(handed[1].failure);
    EXPECT_EQ(handed[1].encoded.bytes, EncodeJpeg(Picture(8, 8, 0xFF336699u), 70, false));
    ASSERT_EQ(s.shell.boxes.size(), 1u);
    EXPECT_TRUE(s.shell.boxes[0].text.starts_with("JPEG error #")) << s.shell.boxes[0].text;
    EXPECT_EQ(s.shell.workNotes.back(), "");
    EXPECT_EQ(s.shell.busyChanges.back(), false);
    EXPECT_FALSE(s.app.encoder().running());
}

// The worker thread hands each outcome back through the user-interface
// thread's queue, in order, with the picture it was given; a job stopped before
// it runs hands back nothing.
TEST(EncodeThread, HandsBackThroughTheUiThreadAndNothingForAStoppedJob) {
    FakeShell shell;
    EncodeThread thread(shell);
    Picture picture(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) picture.set(x, y, MakePixel(std::uint8_t(x * 6), std::uint8_t(y * 8), 77));
    EncodeJob stopped{{picture}, 90, false, std::nullopt};
    stopped.stop->store(true);
    std::vector<std::string> handedBack;
    std::optional<EncodeOutcome> outcome;
    thread.encode(std::move(stopped), [&](EncodeOutcome&&) { handedBack.push_back("stopped"); });
    thread.encode(EncodeJob{{picture}, 90, true, std::nullopt}, [&](EncodeOutcome&& o) {
        handedBack.push_back("wanted");
        outcome = std::move(o);
    });
    ASSERT_TRUE(shell.runPosted(30)) << "nothing came back";
    EXPECT_EQ(handedBack, std::vector<std::string>{"wanted"});
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->failure);
    ASSERT_EQ(outcome->pictures.size(), 1u);
    EXPECT_EQ(outcome->pictures[0].encoded.bytes, EncodeJpeg(picture, 90, true));
    EXPECT_TRUE(outcome->pictures[0].picture == picture);
}

}  // namespace
}  // namespace kadrix

namespace kadrix {
namespace {

// The crop a save makes at size, encoded as a save encodes it without a limit.
std::vector<std::uint8_t> ExpectedFile(Saving& s, OutputSize size) {
    return EncodeJpeg(RenderTarget(s.st().picture.SourceBitmap, s.st().view, size.width, size.height),
                      s.st().output.JpegQuality, s.st().SavesProgressive);
}

// With 480 x 640 and 720 x 960 kept beside the 240 x 320 target, one AutoSave
// writes the three under one number, each the same crop reduced to its size
// and encoded as the target is; the counter goes up once and the note counts
// the sizes. A kept size of another shape is left out.
TEST(MoreSizesSaved, AutoSaveWritesEachSizeUnderTheSameNumber) {
    Saving s;
    s.st().view.FrameLeft = 90;
    s.st().view.FrameTop = 30;
    s.st().output.MoreSizes = {{480, 640}, {128, 128}, {720, 960}};
    s.run(AutoSave);
    EXPECT_TRUE(s.shell.boxes.empty());
    EXPECT_EQ(s.st().output.FileCounter, 1);
    EXPECT_EQ(s.scratch.entries(), 3u);
    for (const auto& [name, size] : {std::pair{"Photo000.jpg", OutputSize{240, 320}},
                                     {"Photo000_480x640.jpg", OutputSize{480, 640}},
                                     {"Photo000_720x960.jpg", OutputSize{720, 960}}})
        EXPECT_EQ(ReadFileBytes(s.dir() + name), ExpectedFile(s, size)) << name;
    EXPECT_EQ(s.shell.passingNotes,
              std::vector<std::string>{SavedNoteText("Photo000.jpg", fs::file_size(s.folder / "Photo000.jpg")) +
                                       " +2 sizes"});
    s.run(ShowPreview);
    ASSERT_EQ(s.shell.previews.size(), 1u);
    EXPECT_TRUE(s.shell.previews[0].second.ends_with(" KB) +2 sizes")) << s.shell.previews[0].second;
    EXPECT_EQ(s.shell.previews[0].first.width(), 240);  // the preview shows the target size
}

// Save As writes the name chosen for the target and <stem>_<W>x<H>.jpg beside
// it. Its own dialog does not ask about replacing: one question names every
// file of the save that exists, and no writes nothing.
TEST(MoreSizesSaved, SaveAsAsksOnceNamingEachFileThatExists) {
    for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
        Saving s;
        s.st().output.MoreSizes = {{480, 640}, {720, 960}};
        s.shell.saveDialogAnswer = s.dir() + "beach.jpg";
        std::ofstream(s.dir() + "beach.jpg") << "old";
        std::ofstream(s.dir() + "beach_720x960.jpg") << "old";
        s.shell.answers = {answer};
        s.run(SaveAs);
        ASSERT_EQ(s.shell.saveDialogs.size(), 1u);
        EXPECT_FALSE(s.shell.saveDialogs[0].askBeforeReplacing);
        ASSERT_EQ(s.shell.boxes.size(), 1u);
        EXPECT_EQ(s.shell.boxes[0].text,
                  "These files already exist:\nbeach.jpg\nbeach_720x960.jpg\nDo you want to replace them?");
        EXPECT_EQ(s.shell.boxes[0].buttons, BoxButtons::YesNo);
        const bool yes = answer == BoxAnswer::Yes;
        EXPECT_EQ(fs::exists(s.folder / "beach_480x640.jpg"), yes);
        EXPECT_EQ(fs::file_size(s.folder / "beach_720x960.jpg") > 3, yes);
        EXPECT_EQ(s.st().output.FileCounter, yes ? 1 : 0);
        if (yes) {
            EXPECT_EQ(ReadFileBytes(s.dir() + "beach_480x640.jpg"), ExpectedFile(s, {480, 640}));
        }
    }
    // The target alone: the dialog asks, as it always did.
    Saving alone;
    alone.shell.saveDialogAnswer = alone.dir() + "beach.jpg";
    alone.run(SaveAs);
    EXPECT_TRUE(alone.shell.saveDialogs.at(0).askBeforeReplacing);
    EXPECT_EQ(ReplaceQuestionText({"a.jpg"}), "a.jpg already exists.\nDo you want to replace it?");
}

// A size that cannot be written (a folder stands where its file goes) or does
// not fit the size limit is reported; the others are written, whole.
TEST(MoreSizesSaved, ASizeThatFailsIsReportedAndTheOthersAreWritten) {
    Saving s;
    s.st().output.MoreSizes = {{480, 640}, {720, 960}};
    fs::create_directory(s.folder / "Photo000_480x640.jpg");
    s.run(AutoSave);
    ASSERT_EQ(s.shell.boxes.size(), 1u);
    EXPECT_EQ(s.shell.boxes[0].icon, BoxIcon::Error);
    EXPECT_TRUE(s.shell.boxes[0].text.starts_with("Cannot create file \"" + s.dir() + "Photo000_480x640.jpg\"."))
        << s.shell.boxes[0].text;
    EXPECT_EQ(ReadFileBytes(s.dir() + "Photo000.jpg"), ExpectedFile(s, {240, 320}));
    EXPECT_EQ(ReadFileBytes(s.dir() + "Photo000_720x960.jpg"), ExpectedFile(s, {720, 960}));
    EXPECT_EQ(s.st().output.FileCounter, 1);
    EXPECT_EQ(s.shell.passingNotes.at(0), SavedNoteText("Photo000.jpg", fs::file_size(s.folder / "Photo000.jpg")) +
                                              " +1 size");
    EXPECT_EQ(s.scratch.entries(), 3u);  // no temporary file left

    // A limit between the smallest 240 x 320 file and the smallest 720 x 960 one.
    Saving limited;
    limited.st().output.MoreSizes = {{720, 960}};
    const auto smallest = [&](OutputSize size) {
        return EncodeJpeg(RenderTarget(limited.st().picture.SourceBitmap, limited.st().view, size.width, size.height),
                          1, false)
            .size();
    };
    const std::size_t small = smallest({240, 320}), large = smallest({720, 960});
    const std::int32_t kilobytes = std::int32_t(small / 1024 + 1);
    ASSERT_LT(std::size_t(kilobytes) * 1024, large);
    limited.st().output.SizeLimit = {true, kilobytes};
    limited.run(AutoSave);
    ASSERT_EQ(limited.shell.boxes.size(), 1u);
    EXPECT_EQ(limited.shell.boxes[0].text, DoesNotFitText(720, 960, kilobytes, large));
    EXPECT_EQ(limited.shell.boxes[0].icon, BoxIcon::Information);
    EXPECT_LE(fs::file_size(limited.folder / "Photo000.jpg"), std::size_t(kilobytes) * 1024);
    EXPECT_EQ(limited.scratch.entries(), 1u);
    EXPECT_EQ(limited.st().output.FileCounter, 1);
}

}  // namespace
}  // namespace kadrix
