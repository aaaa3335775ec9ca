#include "document/stepping.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/error.h"
#include "base/paths.h"
#include "document/folder_list.h"
#include "document/recent_files.h"
#include "document/rotate_image.h"
#include "formats/picture_file.h"
#include "program/extensions.h"
#include "program/state.h"
#include "support/fake_shell.h"
#include "support/jpeg_test_support.h"
#include "support/scratch_folder.h"
#include "support/test_decode_worker.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

const fs::path kData = KADRIX_TEST_DATA;

// A folder of small pictures, each different, named a.bmp, b.png, c.gif, ...
struct Folder : ScratchFolder {
    Folder() : ScratchFolder("stepping") {}
    std::string put(const std::string& source, const std::string& name) const {
        fs::copy_file(kData / source, root() / name, fs::copy_options::overwrite_existing);
        return path(name);
    }
};

// The reads are held until the test lets them end.
struct Stepper {
    FakeShell shell;
    AppState state;
    TestDecodeWorker worker;
    Stepping stepping{state, shell, worker};

    Stepper() { worker.hold = true; }
    // The file opened as a drop opens it, its read let end; the reads are
    // counted from here.
    void open(const std::string& path) {
        stepping.open(path);
        worker.finishNext();
        worker.reads.clear();
    }
    std::string shownName() const { return FileNamePart(state.dialogs.OpenDialogFileName); }
    void keys(int direction, int count) {
        for (int i = 0; i < count; ++i) stepping.step(direction, true);
    }
};

// The file a run of steps ends on when every step opens its file at once.
std::string SteppedTo(FolderList list, const std::vector<int>& steps) {
    for (const int direction : steps)
        list.Index = direction > 0 ? NextFileIndex(list, list.Index) : PreviousFileIndex(list, list.Index);
    return FileNamePart(list.Files.at(std::size_t(list.Index)));
}

Picture DirectRead(const std::string& path) {
    return ReadPictureFile(path, FormatOfExtension(LowerExtension(path))).picture;
}

const char* const kFiles[][2] = {
    {"hat.bmp", "a.bmp"}, {"basn2c08.png", "b.png"}, {"hat.gif", "c.gif"}, {"hat.jpeg", "d.jpeg"},
    {"tbbn3p08.png", "e.png"},
};

void PutAll(const Folder& f) {
    for (const auto& [source, name] : kFiles) f.put(source, name);
}

// Every key-down is one step, counted from the shown file, however many come
// while reads run: the stepping ends where stepping file by file would.
TEST(Stepping, EveryKeyDownCountsAndTheNewestTargetIsTheOneShown) {
    Folder f;
    PutAll(f);
    struct Case {
        std::vector<int> keys;   // +1 Right, -1 Left
        bool runBetween;         // reads finish between the keys, or none does
    } cases[] = {
        {{1, 1, 1}, false},
        {{1, 1, 1}, true},
        {{1, 1, 1, 1, 1, 1, 1}, false},  // wraps past the end
        {{-1, -1}, false},               // wraps past the start
        {{1, -1, -1, 1, 1, 1}, true},
        {{-1, 1}, false},                // back to the shown file: read again, as stepping there does
    };
    for (const Case& c : cases) {
        Stepper s;
        s.open(f.path("a.bmp"));
        const FolderList before = s.state.folder;
        for (const int direction : c.keys) {
            s.stepping.step(direction, true);
            if (c.runBetween) s.worker.finishNext();
        }
        s.stepping.keyReleased();
        s.worker.finishAll();
        const std::string expected = SteppedTo(before, c.keys);
        EXPECT_EQ(s.shownName(), expected);
        EXPECT_EQ(s.shell.caption.find("Kadrix - " + expected + " ("), 0u) << s.shell.caption;
        EXPECT_EQ(FileNamePart(s.state.folder.Files.at(std::size_t(s.state.folder.Index))), expected);
        EXPECT_TRUE(s.state.picture.SourceBitmap == DirectRead(f.path(expected)));
        EXPECT_FALSE(s.stepping.waiting());
        EXPECT_TRUE(s.shell.boxes.empty());
    }
}

// Steps that come while a read runs start no read of their own: with the key
// held the running read is shown when it ends, so pictures go by, then only
// the newest target is read. Once the key is up a read for a file passed over
// is stopped.
TEST(Stepping, AReadRunningWhenAStepComesIsShownWhileTheKeyIsHeldAndStoppedOnceItIsUp) {
    Folder f;
    PutAll(f);
    Stepper s;
    s.state.reading.Preload = false;
    s.open(f.path("a.bmp"));
    EXPECT_TRUE(s.worker.heldCount() == 0);

    s.keys(1, 1);
    ASSERT_EQ(s.worker.heldCount(), 1u);  // b.png
    s.keys(1, 2);                         // to d.jpeg, while b.png is read
    EXPECT_EQ(s.worker.heldCount(), 1u);
    EXPECT_FALSE(s.worker.heldStopped(0));
    s.worker.finishNext();
    EXPECT_EQ(s.shownName(), "b.png");    // went by
    EXPECT_TRUE(s.stepping.waiting());
    ASSERT_EQ(s.worker.heldCount(), 1u);  // only the newest: d.jpeg
    EXPECT_EQ(FileNamePart(s.worker.heldJob(0).path), "d.jpeg");

    s.keys(1, 1);                         // to e.png, and the key goes up
    s.stepping.keyReleased();
    ASSERT_EQ(s.worker.heldCount(), 2u);
    EXPECT_TRUE(s.worker.heldStopped(0));     // d.jpeg, passed over
    s.worker.finishAll();
    EXPECT_EQ(s.worker.reads, (std::vector<std::string>{"b.png", "e.png"}));
    EXPECT_EQ(s.shownName(), "e.png");

    // A menu step holds no key: a read for a file passed over stops at once.
    s.stepping.step(1, false);
    s.stepping.step(1, false);
    ASSERT_EQ(s.worker.heldCount(), 2u);
    EXPECT_TRUE(s.worker.heldStopped(0));
    s.worker.finishAll();
    EXPECT_EQ(s.shownName(), "b.png");
    EXPECT_EQ(s.worker.reads.back(), "b.png");
}

// The busy pointer shows while a file the user asked for is read, not while
// the next one is read ahead, and goes once it is shown.
TEST(Stepping, TheBusyPointerShowsWhileAFileAskedForIsRead) {
    Folder f;
    PutAll(f);
    Stepper s;
    s.stepping.open(f.path("a.bmp"));
    EXPECT_EQ(s.shell.busyChanges, (std::vector<bool>{true}));
    s.worker.finishNext();
    EXPECT_EQ(s.shell.busyChanges, (std::vector<bool>{true, false}));
    ASSERT_EQ(s.worker.heldCount(), 1u);  // b.png, read ahead
    s.worker.finishNext();
    EXPECT_EQ(s.shell.busyChanges, (std::vector<bool>{true, false}));
    s.keys(1, 1);  // onto it: shown at once
    EXPECT_EQ(s.shell.busyChanges, (std::vector<bool>{true, false}));
    s.keys(1, 2);
    s.stepping.keyReleased();
    EXPECT_EQ(s.shell.busyChanges, (std::vector<bool>{true, false, true}));
    s.worker.finishAll();
    EXPECT_EQ(s.shell.busyChanges, (std::vector<bool>{true, false, true, false}));
}

// A file waited for shows the corner the view has of it as soon as the read
// has it, before the read ends. Commands on the picture wait on it and run
// once the file is shown; a failure or another file drops the look and them.
TEST(Stepping, AFirstLookStandsForTheFileUntilItIsShownAndCommandsWaitOnIt) {
    Folder f;
    const std::string jpeg = f.put("peacock.default.jpeg", "a.jpeg");
    f.put("hat.bmp", "b.bmp");
    const Picture whole = DirectRead(jpeg);
    for (const char* ending : {"shown", "failed", "another file"}) {
        SCOPED_TRACE(ending);
        Stepper s;
        s.shell.client = {80, 50 + kStatusStripHeight};
        s.stepping.open(jpeg);
        ASSERT_EQ(s.worker.heldCount(), 1u);
        auto [job, done] = s.worker.takeNext();
        DecodedFile file = DecodeFile(job);  // the look is posted meanwhile
        EXPECT_EQ(s.stepping.firstLook(), nullptr);
        const int invalidations = s.shell.invalidations;
        ASSERT_TRUE(s.shell.runPosted(10));  // the read under way
        ASSERT_TRUE(s.shell.runPosted(10));  // the look
        const Picture* look = s.stepping.firstLook();
        ASSERT_NE(look, nullptr);
        EXPECT_GT(s.shell.invalidations, invalidations);
        ASSERT_EQ(look->width(), 80);
        ASSERT_EQ(look->height(), 50);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 80; ++x) ASSERT_EQ(look->row(y)[x], whole.row(y)[x]) << x << ", " << y;
        EXPECT_TRUE(s.stepping.waiting());

        std::vector<int> ran;  // the width of the picture each command found
        EXPECT_TRUE(s.stepping.deferUntilShown([&] { ran.push_back(s.state.picture.SourceBitmap.width()); }));
        EXPECT_TRUE(s.stepping.deferUntilShown([&] { ran.push_back(-s.state.picture.SourceBitmap.width()); }));
        if (std::string(ending) == "shown") {
            done(std::move(file));
        } else if (std::string(ending) == "failed") {
            file.opened.failure = std::make_exception_ptr(std::runtime_error("broken"));
            done(std::move(file));
        } else {
            s.stepping.open(f.path("b.bmp"));
            EXPECT_TRUE(job.stop->load());
            s.worker.finishNext();
        }
        EXPECT_EQ(s.stepping.firstLook(), nullptr);
        while (s.shell.runPosted(0)) {
        }
        if (std::string(ending) == "shown")
            EXPECT_EQ(ran, (std::vector<int>{whole.width(), -whole.width()}));
        else
            EXPECT_TRUE(ran.empty());
        // Without a look, nothing waits.
        EXPECT_FALSE(s.stepping.deferUntilShown([] {}));
    }
    // A picture fitted to the window as it opens shows no corner at 100 %.
    Stepper fitted;
    fitted.shell.client = {80, 50 + kStatusStripHeight};
    fitted.state.reading.FitOnOpen = true;
    fitted.stepping.open(jpeg);
    ASSERT_EQ(fitted.worker.heldCount(), 1u);
    EXPECT_FALSE(fitted.worker.heldJob().firstLook.has_value());
}

// Under a first look the picture shown before is not painted: when its file can
// give it again, its memory goes at once. A new file shown keeps it gone; a
// failure or an opening given up reads it again, turned as it was; a file changed
// meanwhile leaves no picture. One changed before the look is kept in memory.
TEST(Stepping, ThePictureShownBeforeALookGoesAndComesBackWhenNothingElseIsShown) {
    Folder f;
    const std::string before = f.put("hat.jpeg", "a.jpeg");
    const std::string next = f.put("peacock.default.jpeg", "b.jpeg");
    const Picture turned = Turned(DirectRead(before), Turn::Right);
    struct Case {
        const char* ending;
        bool changedBeforeLook = false, changedAfterLook = false;
    } cases[] = {{"shown"}, {"failed"}, {"given up"}, {"failed", false, true}, {"failed", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ending) + (c.changedBeforeLook ? ", changed before the look" : "") +
                     (c.changedAfterLook ? ", changed after the look" : ""));
        f.put("hat.jpeg", "a.jpeg");
        Stepper s;
        s.shell.client = {80, 50 + kStatusStripHeight};
        s.state.reading.Preload = false;  // b.jpeg would be read ahead, with no look
        s.open(before);
        RotateImage(s.state.picture, s.state.view, s.shell, s.shell, Turn::Right);
        const std::string caption = s.shell.caption;
        const auto change = [&] { f.put("hat.gif", "a.jpeg"); };
        if (c.changedBeforeLook) change();

        while (s.shell.runPosted(0)) {
        }
        s.stepping.open(next);
        auto [job, done] = s.worker.takeNext();
        DecodedFile file = DecodeFile(job);
        // Once the read is under way, the view's part of the picture stands in for it.
        ASSERT_TRUE(s.shell.runPosted(10));
        EXPECT_EQ(s.stepping.firstLook(), nullptr);
        EXPECT_EQ(s.state.picture.SourceBitmap.empty(), !c.changedBeforeLook);
        if (const Stepping::ShownPart* part = s.stepping.shownPart()) {
            EXPECT_FALSE(c.changedBeforeLook);
            ASSERT_EQ(part->pixels.width(), std::min(80, turned.width()));
            ASSERT_EQ(part->pixels.height(), std::min(50, turned.height()));
            for (int y = 0; y < part->pixels.height(); ++y)
                ASSERT_EQ(0, std::memcmp(part->pixels.row(y), turned.row(y),
                                         std::size_t(part->pixels.width()) * sizeof(Pixel)));
        } else {
            EXPECT_TRUE(c.changedBeforeLook);
        }
        ASSERT_TRUE(s.shell.runPosted(10));
        ASSERT_NE(s.stepping.firstLook(), nullptr);
        EXPECT_EQ(s.stepping.shownPart(), nullptr);
        EXPECT_TRUE(s.stepping.pictureAway());
        EXPECT_EQ(s.state.picture.SourceBitmap.empty(), !c.changedBeforeLook);
        if (c.changedAfterLook) change();

        if (std::string(c.ending) == "shown") {
            done(std::move(file));
            EXPECT_EQ(s.shownName(), "b.jpeg");
            EXPECT_EQ(s.state.picture.SourceBitmap.width(), DirectRead(next).width());
        } else {
            if (std::string(c.ending) == "failed") {
                file.opened.failure = std::make_exception_ptr(std::runtime_error("broken"));
                done(std::move(file));
                while (s.shell.runPosted(0)) {
                }
            } else {
                s.stepping.giveUp();
            }
            EXPECT_EQ(s.shownName(), "a.jpeg");
            if (c.changedAfterLook) {
                EXPECT_TRUE(s.state.picture.SourceBitmap.empty());
                EXPECT_EQ(s.shell.caption, "Kadrix");
            } else {
                EXPECT_EQ(s.shell.caption, caption);
                const Picture& back = s.state.picture.SourceBitmap;
                ASSERT_EQ(back.width(), turned.width());
                ASSERT_EQ(back.height(), turned.height());
                for (int y = 0; y < back.height(); ++y)
                    ASSERT_EQ(0, std::memcmp(back.row(y), turned.row(y), std::size_t(back.width()) * sizeof(Pixel)))
                        << y;
            }
        }
        EXPECT_FALSE(s.stepping.pictureAway());
        EXPECT_FALSE(s.stepping.deferUntilShown([] {}));
    }
}

// The next file in the direction of the last step is read ahead and shown from
// memory when stepped onto, with the pixels, title and folder place of a direct
// open; a file changed in any way since is read again.
TEST(Stepping, AFileReadAheadIsShownWithoutReadingWhileItIsUnchanged) {
    Folder f;
    PutAll(f);
    struct Case {
        const char* change;
        std::function<void(const std::string& path)> apply;
        bool readAgain;
    } cases[] = {
        {"none", [](const std::string&) {}, false},
        {"other bytes",
         [&](const std::string& path) {
             fs::copy_file(kData / "hat.gif", path, fs::copy_options::overwrite_existing);
         },
         true},
        {"modified a nanosecond later",
         [](const std::string& path) {
             fs::last_write_time(path, fs::last_write_time(path) + std::chrono::nanoseconds(1));
         },
         true},
        // The same size and time on another inode: a file replaced by one renamed over it.
        {"replaced",
         [&](const std::string& path) {
             const std::string copy = f.path("copy.tmp");
             fs::copy_file(path, copy);
             fs::last_write_time(copy, fs::last_write_time(path));
             fs::rename(copy, path);
         },
         true},
    };
    for (const Case& c : cases) {
        PutAll(f);
        Stepper s;
        s.open(f.path("a.bmp"));
        s.worker.finishAll();
        ASSERT_EQ(s.stepping.preloadedPath(), f.path("b.png")) << c.change;
        EXPECT_EQ(s.worker.reads, (std::vector<std::string>{"b.png"}));
        c.apply(f.path("b.png"));
        s.keys(1, 1);
        s.stepping.keyReleased();
        if (!c.readAgain) {
            EXPECT_FALSE(s.stepping.waiting()) << "shown at once";
            EXPECT_EQ(s.shownName(), "b.png");
        }
        s.worker.finishAll();
        EXPECT_EQ(s.worker.reads.size(), c.readAgain ? 3u : 2u) << c.change;  // b again, then c ahead
        EXPECT_EQ(s.shownName(), "b.png") << c.change;
        EXPECT_EQ(s.state.folder.Index, 1);
        EXPECT_TRUE(s.state.picture.SourceBitmap == DirectRead(f.path("b.png"))) << c.change;
        EXPECT_EQ(s.stepping.preloadedPath(), f.path("c.gif"));
    }
}

// A file rewritten in place at the same length, its modification time then put
// back as touch -r does, keeps its inode, size and modification time: only its
// change time tells that the picture read ahead is no longer the file's.
TEST(Stepping, AFileRewrittenInPlaceWithItsTimePutBackIsReadAgain) {
    Folder f;
    f.put("hat.bmp", "a.bmp");
    const std::string b = f.put("hat.bmp", "b.bmp");
    f.put("hat.gif", "c.gif");
    Stepper s;
    s.open(f.path("a.bmp"));
    s.worker.finishAll();
    ASSERT_EQ(s.stepping.preloadedPath(), b);
    const Picture before = DirectRead(b);

    struct stat old {};
    ASSERT_EQ(::stat(b.c_str(), &old), 0);
    // Every byte of the pixels inverted, in place; they start where bytes 10 to 13
    // of the file header say.
    std::vector<std::uint8_t> bytes = testing::ReadBytes(b);
    const std::size_t pixels = bytes.at(10) | bytes.at(11) << 8 | bytes.at(12) << 16 | std::size_t(bytes.at(13)) << 24;
    for (std::size_t i = pixels; i < bytes.size(); ++i) bytes[i] = std::uint8_t(~bytes[i]);
    // Past the tick of a coarse file-system clock, so that the change time moves.
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const int fd = ::open(b.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    ::close(fd);
    const timespec times[2] = {old.st_atim, old.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, b.c_str(), times, 0), 0);
    struct stat now {};
    ASSERT_EQ(::stat(b.c_str(), &now), 0);
    ASSERT_EQ(now.st_ino, old.st_ino);
    ASSERT_EQ(now.st_size, old.st_size);
    ASSERT_EQ(now.st_mtim.tv_sec, old.st_mtim.tv_sec);
    ASSERT_EQ(now.st_mtim.tv_nsec, old.st_mtim.tv_nsec);
    // The system sets the change time afresh on the write and on utimensat.
    ASSERT_FALSE(now.st_ctim.tv_sec == old.st_ctim.tv_sec && now.st_ctim.tv_nsec == old.st_ctim.tv_nsec);
    const Picture after = DirectRead(b);
    ASSERT_FALSE(after == before);

    s.keys(1, 1);
    s.stepping.keyReleased();
    EXPECT_TRUE(s.stepping.waiting()) << "read again, not shown from memory";
    s.worker.finishAll();
    EXPECT_EQ(s.worker.reads, (std::vector<std::string>{"b.bmp", "b.bmp", "c.gif"}));
    EXPECT_EQ(s.shownName(), "b.bmp");
    EXPECT_TRUE(s.state.picture.SourceBitmap == after);
}

// Alone in its folder a file is its own next and previous file: it is never
// read ahead, neither once it is opened nor after a step wraps around onto it;
// a step reads it again.
TEST(Stepping, AFileAloneInItsFolderIsNotReadAheadAsItsOwnNeighbour) {
    Folder f;
    const std::string a = f.put("hat.bmp", "a.bmp");
    const std::vector<int> cases[] = {{}, {1}, {-1}, {1, -1, 1}};
    for (const std::vector<int>& steps : cases) {
        Stepper s;
        s.stepping.open(a);
        s.worker.finishAll();
        EXPECT_EQ(s.stepping.preloadedPath(), std::nullopt);
        for (const int direction : steps) {
            s.stepping.step(direction, false);
            s.worker.finishAll();
            EXPECT_EQ(s.stepping.preloadedPath(), std::nullopt);
        }
        EXPECT_EQ(s.worker.reads, std::vector<std::string>(steps.size() + 1, "a.bmp")) << steps.size() << " steps";
        EXPECT_EQ(s.shownName(), "a.bmp");
        EXPECT_TRUE(s.stepping.idle());
    }
}

// The direction of the last step decides which file is read ahead; an open
// reads the one after it. Only one is kept: a step elsewhere drops it.
TEST(Stepping, TheFileReadAheadFollowsTheDirectionOfTheLastStep) {
    Folder f;
    PutAll(f);
    Stepper s;
    s.open(f.path("c.gif"));
    s.worker.finishAll();
    EXPECT_EQ(s.stepping.preloadedPath(), f.path("d.jpeg"));
    EXPECT_GT(s.stepping.preloadedBytes(), 0u);
    s.keys(-1, 1);
    EXPECT_EQ(s.stepping.preloadedPath(), std::nullopt);  // not b.gif's: gone before b is read
    s.stepping.keyReleased();
    s.worker.finishAll();
    EXPECT_EQ(s.shownName(), "b.png");
    EXPECT_EQ(s.stepping.preloadedPath(), f.path("a.bmp"));
    s.keys(-1, 1);
    EXPECT_EQ(s.shownName(), "a.bmp");
    s.worker.finishAll();
    EXPECT_EQ(s.stepping.preloadedPath(), f.path("e.png"));  // wrapping
    EXPECT_EQ(s.worker.reads, (std::vector<std::string>{"d.jpeg", "b.png", "a.bmp", "e.png"}));
}

// A picture read ahead is read with the reading settings in force: changing
// them drops it, and with Preload off nothing is read ahead.
TEST(Stepping, ChangedReadingSettingsDropTheFileReadAhead) {
    Folder f;
    PutAll(f);
    Stepper s;
    s.open(f.path("a.bmp"));
    ASSERT_EQ(s.worker.heldCount(), 1u);
    EXPECT_TRUE(s.worker.heldJob(0).upright);
    s.state.reading.Upright = false;
    s.stepping.readingChanged();
    ASSERT_EQ(s.worker.heldCount(), 2u);
    EXPECT_TRUE(s.worker.heldStopped(0));  // read the other way: stopped
    EXPECT_FALSE(s.worker.heldJob(1).upright);
    s.worker.finishAll();
    EXPECT_EQ(s.stepping.preloadedPath(), f.path("b.png"));

    s.state.reading.Upright = true;
    s.stepping.readingChanged();
    EXPECT_EQ(s.stepping.preloadedPath(), std::nullopt);
    s.state.reading.Preload = false;
    s.stepping.readingChanged();
    s.worker.finishAll();
    EXPECT_EQ(s.stepping.preloadedPath(), std::nullopt);
    s.keys(1, 1);
    ASSERT_EQ(s.worker.heldCount(), 1u);
    EXPECT_TRUE(s.worker.heldJob(0).upright);
    s.worker.finishAll();
    EXPECT_EQ(s.shownName(), "b.png");
    EXPECT_TRUE(s.worker.heldCount() == 0) << "nothing read ahead";
}

// Opening a file in another folder gives the stepping a new list: a file read
// ahead from the old one goes.
TEST(Stepping, AnotherFolderDropsTheFileReadAhead) {
    Folder f;
    PutAll(f);
    ScratchFolder other("stepping-other");
    fs::copy_file(kData / "hat.bmp", other.root() / "x.bmp");
    Stepper s;
    s.open(f.path("a.bmp"));
    s.worker.finishAll();
    ASSERT_TRUE(s.stepping.preloadedPath());
    s.stepping.open(other.path("x.bmp"));
    s.worker.finishNext();
    EXPECT_EQ(s.shownName(), "x.bmp");
    EXPECT_EQ(s.stepping.preloadedPath(), std::nullopt);
}

// Files passed over are never reported; the file the stepping stops on reports
// its failure with the box of a direct open, stays as the folder's Index, and leaves
// the picture and title as they were. A file read ahead that fails says
// nothing until it is stepped onto.
TEST(Stepping, OnlyTheFileTheSteppingStopsOnReportsItsFailure) {
    Folder f;
    f.put("hat.bmp", "a.bmp");
    f.put("README.md", "b.bmp");  // "Bitmap image is not valid."
    f.put("hat.gif", "c.gif");
    f.put("README.md", "d.png");  // "Image format error"
    for (const bool preload : {true, false}) {
        Stepper s;
        s.state.reading.Preload = preload;
        s.open(f.path("a.bmp"));
        s.worker.finishAll();  // b.bmp fails, read ahead
        EXPECT_TRUE(s.shell.boxes.empty());
        EXPECT_EQ(s.stepping.preloadedPath(), std::nullopt);

        s.keys(1, 2);
        s.worker.finishNext();  // b.bmp fails on the way to c.gif: not reported
        s.stepping.keyReleased();
        s.worker.finishAll();
        EXPECT_TRUE(s.shell.boxes.empty());
        EXPECT_EQ(s.shownName(), "c.gif");

        const std::string caption = s.shell.caption;
        s.keys(-1, 1);  // stops on b.bmp
        s.stepping.keyReleased();
        s.worker.finishAll();
        ASSERT_EQ(s.shell.boxes.size(), 1u);
        EXPECT_EQ(s.shell.boxes[0].text, "Bitmap image is not valid.");
        EXPECT_EQ(s.shell.boxes[0].owner, BoxOwner::MainWindow);
        EXPECT_EQ(s.state.folder.Index, 1);
        EXPECT_EQ(s.shell.caption, caption);
        EXPECT_EQ(s.shownName(), "c.gif");
        EXPECT_EQ(s.shell.busyChanges.back(), false);

        s.keys(-1, 1);  // the next step counts from the failed file
        s.stepping.keyReleased();
        s.worker.finishAll();
        EXPECT_EQ(s.shownName(), "a.bmp");
        s.keys(-1, 1);  // d.png, read ahead in this direction, fails when stepped onto
        s.worker.finishAll();
        ASSERT_EQ(s.shell.boxes.size(), 2u);
        EXPECT_EQ(s.shell.boxes[1].text, "Image format error");
        EXPECT_EQ(s.shell.boxes[1].caption, "Error");
        EXPECT_EQ(s.state.folder.Index, 3);
    }
}

// An open replaces whatever the steps waited for; steps taken while it is read
// count from the file it opens.
TEST(Stepping, AnOpenReplacesTheStepsAndStepsDuringItCountFromItsFile) {
    Folder f;
    PutAll(f);
    Stepper s;
    s.open(f.path("a.bmp"));
    s.keys(1, 2);
    s.stepping.open(f.path("d.jpeg"));
    s.keys(1, 3);  // d -> e -> a -> b
    s.stepping.keyReleased();
    s.worker.finishAll();
    EXPECT_EQ(s.shownName(), "b.png");
    EXPECT_TRUE(s.shell.boxes.empty());

    // An open that fails leaves the list as it was: the steps count from there.
    s.stepping.open(f.path("missing.bmp"));
    s.keys(1, 1);
    s.stepping.keyReleased();
    s.worker.finishAll();
    ASSERT_EQ(s.shell.boxes.size(), 1u);
    EXPECT_EQ(s.shownName(), "c.gif");
}

// Open Recent lists the files opened, now or through the worker, the last
// first; a step through the folder is no open, nor is an open that failed.
TEST(Stepping, OpenedFilesAreNotedForOpenRecentAndStepsAreNot) {
    Folder f;
    PutAll(f);
    f.put("README.md", "x.bmp");
    Stepper s;
    s.stepping.open(f.path("a.bmp"));
    s.worker.finishAll();
    s.keys(1, 2);
    s.stepping.keyReleased();
    s.worker.finishAll();
    EXPECT_EQ(s.shownName(), "c.gif");
    s.stepping.open(f.path("e.png"));
    s.worker.finishAll();
    s.stepping.open(f.path("x.bmp"));  // "Bitmap image is not valid."
    s.worker.finishAll();
    s.stepping.open(f.path("missing.bmp"));
    s.worker.finishAll();
    EXPECT_EQ(s.state.dialogs.RecentFiles, (std::vector<std::string>{f.path("e.png"), f.path("a.bmp")}));
}

// A paste is shown over a file still on its way; the steps stay counted.
TEST(Stepping, GivingUpKeepsTheStepsCounted) {
    Folder f;
    PutAll(f);
    Stepper s;
    s.open(f.path("a.bmp"));
    s.keys(1, 2);
    s.stepping.giveUp();
    EXPECT_FALSE(s.stepping.waiting());
    EXPECT_EQ(s.shell.busyChanges.back(), false);
    s.worker.finishAll();
    EXPECT_EQ(s.shownName(), "a.bmp");
    EXPECT_EQ(s.state.folder.Index, 2);
    s.keys(1, 1);
    s.worker.finishAll();
    EXPECT_EQ(s.shownName(), "d.jpeg");
}

// The codec keeps the progressive form of the file shown, read ahead or not, for saving.
TEST(Stepping, TheCodecFollowsTheJpegFileShown) {
    Folder f;
    f.put("peacock.default.jpeg", "a.jpeg");
    f.put("peacock.progressive.jpeg", "b.jpeg");
    Stepper s;
    s.open(f.path("a.jpeg"));
    EXPECT_FALSE(s.state.SavesProgressive);
    s.worker.finishAll();
    s.keys(1, 1);
    EXPECT_EQ(s.shownName(), "b.jpeg");
    EXPECT_TRUE(s.state.SavesProgressive);
    EXPECT_TRUE(s.state.picture.SourceBitmap == DirectRead(f.path("b.jpeg")));
    s.worker.finishAll();
    s.keys(1, 1);
    EXPECT_FALSE(s.state.SavesProgressive);
}

// A result that comes back after the stepping is gone is dropped: the window
// may close while a read runs.
TEST(Stepping, AResultAfterTheSteppingIsGoneIsDropped) {
    Folder f;
    PutAll(f);
    FakeShell shell;
    AppState state;
    TestDecodeWorker worker;
    worker.hold = true;
    {
        Stepping stepping(state, shell, worker);
        stepping.open(f.path("a.bmp"));
        ASSERT_EQ(worker.heldCount(), 1u);
        EXPECT_FALSE(worker.heldStopped(0));
    }
    ASSERT_EQ(worker.heldCount(), 1u);
    EXPECT_TRUE(worker.heldStopped(0));
    EXPECT_EQ(shell.busyChanges, (std::vector<bool>{true, false}));
    // Handed back regardless, as a result already queued would be.
    worker.handBackNext();
    EXPECT_TRUE(state.picture.SourceBitmap.empty());
    EXPECT_EQ(shell.caption, "");
}

}  // namespace
}  // namespace kadrix
