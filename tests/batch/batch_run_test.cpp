#include "batch/batch_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <sstream>

#include "base/file_bytes.h"
#include "batch/progress.h"
#include "formats/jpeg_library.h"
#include "support/scratch_folder.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

// A plan made while the output names were free, then links to the input made
// under two of them before the file is worked on: MakeFile looks again just
// before it writes and refuses those two as the plan would have, writing the
// third.
TEST(MakeFile, AnOutputLinkedToTheInputAfterThePlanIsRefusedAtTheWrite) {
    ScratchFolder scratch("make-file");
    const std::string input = scratch.path("in.jpeg");
    Picture picture(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) picture.set(x, y, MakePixel(std::uint8_t(x * 32), std::uint8_t(y * 32), 0));
    const std::vector<std::uint8_t> bytes = EncodeJpeg(picture, 90, false);
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const PlannedFile file{input, {{{4, 4}, scratch.path("hard.jpg")},
                                   {{4, 2}, scratch.path("symbolic.jpg")},
                                   {{2, 2}, scratch.path("new.jpg")}}};
    fs::create_hard_link(input, scratch.path("hard.jpg"));
    scratch.link("symbolic.jpg", "in.jpeg");

    std::ostringstream err;
    Reporter reporter(err, false, 1);
    MakeSettings settings;
    settings.overwrite = true;
    const std::atomic<bool> stop{false};
    const FileResult result = MakeFile(file, settings, stop, reporter);

    EXPECT_EQ(result.written, 1u);
    EXPECT_TRUE(result.failed);
    EXPECT_FALSE(result.stopped);
    const std::string over = " would be written over the input \"" + input + "\"\n";
    EXPECT_EQ(err.str(), input + ": \"" + scratch.path("hard.jpg") + "\"" + over +
                         input + ": \"" + scratch.path("symbolic.jpg") + "\"" + over);
    EXPECT_EQ(ReadFileBytes(input), bytes);
    EXPECT_TRUE(fs::is_regular_file(scratch.path("new.jpg")));
}

// What another process makes at an output's name between the plan and the
// write is kept: a file, or a link to a file of someone else's elsewhere.
// Without --overwrite nothing is written there; with it, only the file seen
// when the file was taken up is replaced, not one that appeared or took its
// place meanwhile. Each is said as an existing file is.
TEST(MakeFile, WhatAppearsAtAnOutputBeforeItsWriteIsKept) {
    ScratchFolder scratch("make-file-race");
    ScratchFolder elsewhere("make-file-victim");
    const std::string input = scratch.path("in.jpeg");
    Picture picture(8, 8);
    const std::vector<std::uint8_t> bytes = EncodeJpeg(picture, 90, false);
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string victim = elsewhere.path("notes.txt");
    const auto write = [](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
    const auto contents = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const struct {
        const char* name;
        bool overwrite;
        bool existsAtPlan;
        std::function<void(const std::string& out)> meanwhile;
    } cases[] = {
        {"a file appears", false, false, [&](const std::string& out) { write(out, "precious"); }},
        {"a link to another's file appears", false, false,
         [&](const std::string& out) { fs::create_symlink(victim, out); }},
        {"a file appears, with --overwrite", true, false, [&](const std::string& out) { write(out, "precious"); }},
        {"the file seen is replaced by another, with --overwrite", true, true,
         [&](const std::string& out) {
             fs::remove(out);
             write(out, "precious");
         }},
        {"a link to another's file takes the file's place, with --overwrite", true, true,
         [&](const std::string& out) {
             fs::remove(out);
             fs::create_symlink(victim, out);
         }},
    };
    for (const auto& c : cases) {
        write(victim, "the victim's");
        const std::string out = scratch.path("out.jpg");
        fs::remove(out);
        if (c.existsAtPlan) write(out, "old");
        std::ostringstream err;
        Reporter reporter(err, false, 1);
        MakeSettings settings;
        settings.overwrite = c.overwrite;
        settings.beforeWrite = c.meanwhile;
        const std::atomic<bool> stop{false};
        const FileResult result = MakeFile(PlannedFile{input, {{{4, 4}, out}}}, settings, stop, reporter);
        EXPECT_EQ(result.written, 0u) << c.name;
        EXPECT_TRUE(result.failed) << c.name;
        EXPECT_EQ(err.str(), input + ": \"" + out + "\" exists (--overwrite replaces it)\n") << c.name;
        EXPECT_EQ(contents(victim), "the victim's") << c.name;
        if (!fs::is_symlink(out)) {
            EXPECT_EQ(contents(out), "precious") << c.name;
        }
    }
    // The file seen when the file was taken up is replaced as asked.
    const std::string out = scratch.path("out.jpg");
    fs::remove(out);
    write(out, "old");
    std::ostringstream err;
    Reporter reporter(err, false, 1);
    MakeSettings settings;
    settings.overwrite = true;
    const std::atomic<bool> stop{false};
    EXPECT_EQ(MakeFile(PlannedFile{input, {{{4, 4}, out}}}, settings, stop, reporter).written, 1u);
    EXPECT_EQ(err.str(), "");
}

// A file planned and then deleted before its turn is said in the system's
// words whatever its format, as a JPEG or BMP file always was.
TEST(MakeFile, AFileDeletedAfterThePlanIsSaidInTheSystemsWords) {
    ScratchFolder scratch("make-file-gone");
    for (const char* name : {"p.png", "p.gif", "p.webp", "p.heic", "p.jpg", "p.bmp"}) {
        const std::string input = scratch.path(name);
        std::ofstream(input) << "soon gone";
        const PlannedFile file{input, {{{4, 4}, scratch.path("out.jpg")}}};
        std::filesystem::remove(input);

        std::ostringstream err;
        Reporter reporter(err, false, 1);
        const std::atomic<bool> stop{false};
        const FileResult result = MakeFile(file, MakeSettings{}, stop, reporter);
        EXPECT_TRUE(result.failed) << name;
        EXPECT_EQ(result.written, 0u) << name;
        EXPECT_EQ(err.str(), input + ": Cannot open file \"" + input + "\". No such file or directory\n");
    }
    EXPECT_EQ(scratch.entries(), 0u);
}

// The stop of Ctrl+C comes while the size limit's search runs for a picture:
// the search gives up, nothing is written for it, and the file counts as
// stopped, not failed. The stop is made true by the progress line itself, as
// the line says that the picture is being fitted, so it comes once the search
// has begun, whatever the speed of the machine.
TEST(MakeFile, AStopDuringTheSizeLimitsSearchWritesNothing) {
    ScratchFolder scratch("make-file-stopped");
    const std::string input = scratch.path("noise.jpeg");
    Picture noise(96, 64);
    std::uint32_t seed = 1;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.set(x, y, MakePixel(std::uint8_t(seed >> 24), std::uint8_t(seed >> 16), std::uint8_t(seed >> 8)));
        }
    const std::vector<std::uint8_t> bytes = EncodeJpeg(noise, 95, false);
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const PlannedFile file{input, {{{96, 64}, scratch.path("out.jpg")}}};

    // A terminal whose text stops the run once it says a picture is being fitted.
    std::atomic<bool> stop{false};
    struct StopWhenFitting : std::stringbuf {
        std::atomic<bool>& stop;
        explicit StopWhenFitting(std::atomic<bool>& s) : stop(s) {}
        int sync() override {
            if (str().find("fitting 1 picture into 1 KB") != std::string::npos) stop = true;
            return 0;
        }
    } terminal(stop);
    std::ostream err(&terminal);
    Reporter reporter(err, true, 1);
    MakeSettings settings;
    settings.maxKilobytes = 1;
    const FileResult result = MakeFile(file, settings, stop, reporter);
    reporter.finish();

    EXPECT_TRUE(stop);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(result.written, 0u);
    EXPECT_FALSE(fs::exists(scratch.path("out.jpg")));
    EXPECT_EQ(terminal.str().find(": "), std::string::npos) << terminal.str();  // no failure line
}

}  // namespace
}  // namespace kadrix
