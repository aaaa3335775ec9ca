// Runs the built kadrix-batch on small folders made here and checks its files
// byte for byte against the shared render and encoder, and against what the
// window's AutoSave writes for the same rectangle.
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "base/file_bytes.h"
#include "base/paths.h"
#include "base/replace_file.h"
#include "batch/frame_rect.h"
#include "batch/output_name.h"
#include "formats/jpeg_library.h"
#include "formats/picture_file.h"
#include "output/render_target.h"
#include "output/save.h"
#include "output/size_limit.h"
#include "program/extensions.h"
#include "program/shell.h"
#include "support/scratch_folder.h"
#include "support/started_state.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out, err;
};

std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program in folder with the arguments (written as for the shell),
// standard output and error kept in files beside it.
Result RunProgram(const ScratchFolder& scratch, const std::string& arguments) {
    const std::string command = "cd '" + scratch.root().string() + "' && '" KADRIX_BATCH "' " + arguments +
                                " >stdout.txt 2>stderr.txt </dev/null";
    const int raw = std::system(command.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Text(scratch.path("stdout.txt"));
    r.err = Text(scratch.path("stderr.txt"));
    return r;
}

// Runs the program in folder with the arguments, one string each, its standard
// error a pipe whose reading end is closed already: every line written there
// meets a broken pipe. SIGPIPE is set to its default in the program, whatever
// this process does with it. Gives the exit status, or 128 + the signal that
// ended it.
int RunWithStandardErrorGone(const ScratchFolder& scratch, const std::vector<std::string>& arguments) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    close(ends[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, scratch.root().c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv{const_cast<char*>(KADRIX_BATCH)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, KADRIX_BATCH, &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[1]);
    if (spawned != 0) return -1;
    int raw = 0;
    if (waitpid(child, &raw, 0) != child) return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
}

// Runs the program in folder with the arguments, one string each, standard
// error a pipe read here, and sends it SIGINT once its first line has come:
// by then its handler is set. lockedOutput is held under flock meanwhile and
// let go only after the signal, so the run can neither write that file nor
// get past it before the signal is there. Gives the exit status, or 128 + the
// signal that ended it, and what reached standard error.
Result RunStoppedBySigint(const ScratchFolder& scratch, const std::vector<std::string>& arguments,
                          const std::string& lockedOutput) {
    Result r;
    const int lock = open(lockedOutput.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) return r;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, scratch.root().c_str());
    std::vector<char*> argv{const_cast<char*>(KADRIX_BATCH)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, KADRIX_BATCH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned == 0) {
        char c = 0;
        bool signalled = false;
        while (read(ends[0], &c, 1) == 1) {
            r.err += c;
            if (c == '\n' && !signalled) {
                kill(child, SIGINT);
                close(lock);
                signalled = true;
            }
        }
        int raw = 0;
        if (waitpid(child, &raw, 0) == child)
            r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
        if (!signalled) close(lock);
    } else {
        close(lock);
    }
    close(ends[0]);
    return r;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Picture Gradient(int width, int height) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.set(x, y, MakePixel(std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height), std::uint8_t(x ^ y)));
    return p;
}

Picture Noise(int width, int height) {
    std::mt19937 random(7);
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.set(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
    return p;
}

PictureFile Read(const std::string& path) { return ReadPictureFile(path, FormatOfExtension(LowerExtension(path))); }

bool Progressive(const PictureFile& file) { return file.format == ImageFormat::Jpeg && file.jpegHeader.progressive; }

// The file the shared code makes for one input and size.
EncodedTarget Expected(const std::string& input, std::int32_t width, std::int32_t height, int jpegQuality,
                       std::optional<std::size_t> limitBytes, Anchor anchor = Anchor::Center) {
    const PictureFile file = Read(input);
    const SourceRect rect = LargestFrame(file.picture.width(), file.picture.height(), width, height, anchor);
    return EncodeTarget(RenderSourceRect(file.picture, rect, width, height), jpegQuality, Progressive(file),
                        limitBytes);
}

// What the window's AutoSave writes with the frame over rect at 100 per cent,
// the target width x height and the file opened as the window opens it.
std::vector<std::uint8_t> AutoSaved(const std::string& input, std::int32_t width, std::int32_t height, int jpegQuality,
                                    const std::string& folder) {
    const PictureFile file = Read(input);
    const SourceRect rect = LargestFrame(file.picture.width(), file.picture.height(), width, height, Anchor::Center);
    StartedState s;
    s.show(file.picture);
    if (file.format == ImageFormat::Jpeg) s.state.SavesProgressive = file.jpegHeader.progressive;
    ViewState& view = s.state.view;
    view.ScalePercent = 100;
    view.ImageLeft = view.ImageTop = 0;
    view.FrameLeft = rect.x;
    view.FrameTop = rect.y;
    view.FrameWidth = rect.w;
    view.FrameHeight = rect.h;
    s.state.target.Width = width;
    s.state.target.Height = height;
    s.state.output.JpegQuality = jpegQuality;
    s.state.dialogs.LastSaveDir = folder;
    RunHandler(s.shell, [&] {
        AutoSave(s.state.picture, s.state.view, s.state.target, s.state.SavesProgressive, s.state.output, s.state.dialogs,
                 s.shell, s.shell, s.app.encoder());
    });
    EXPECT_TRUE(s.shell.boxes.empty()) << (s.shell.boxes.empty() ? "" : s.shell.boxes[0].text);
    const std::string path = folder + "Photo000.jpg";
    std::vector<std::uint8_t> bytes = fs::exists(path) ? ReadFileBytes(path) : std::vector<std::uint8_t>();
    fs::remove(path);
    return bytes;
}

TEST(BatchCommand, AFolderGivesTheWindowsBytesAndEachFailureALine) {
    ScratchFolder scratch("batch");
    fs::create_directories(scratch.root() / "in");
    fs::create_directories(scratch.root() / "out" / "b_16x16.jpg");  // a folder where a file goes: cannot be written
    fs::create_directories(scratch.root() / "autosave");
    const std::string in = scratch.path("in") + "/";
    WriteBytes(in + "a.jpg", EncodeJpeg(Gradient(64, 48), 90, false));
    WriteBytes(in + "b.jpg", EncodeJpeg(Gradient(30, 50), 90, true));
    fs::copy_file(std::string(KADRIX_TEST_DATA) + "/basn2c08.png", in + "c.png");
    WriteBytes(in + "damaged.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G'});
    std::ofstream(in + "notes.txt") << "not a picture";

    const Result r = RunProgram(scratch, "-s 16x16 -s 40x20 -q 8 -j 2 --overwrite -o out in");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(r.err.find('\r'), std::string::npos) << "no progress line when standard error is no terminal";

    // The reasons in the window's words, as the shared code gives them.
    const std::string unwritable = scratch.path("out/b_16x16.jpg");
    std::string writeError, readError;
    try {
        ReplaceFile(unwritable, {});
    } catch (const UserError& e) {
        writeError = e.what();
    }
    try {
        Read(in + "damaged.jpg");
    } catch (const UserError& e) {
        readError = e.what();
    }
    ASSERT_FALSE(writeError.empty());
    ASSERT_TRUE(readError.starts_with("JPEG error #")) << readError;
    std::vector<std::string> lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 3u) << r.err;
    EXPECT_EQ(lines.back(), "4 files, 5 pictures written, 2 failed");
    lines.pop_back();
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()),
              (std::set<std::string>{"in/b.jpg: " + writeError, "in/damaged.jpg: " + readError}));

    struct Output { const char* input; std::int32_t width, height; bool progressive; } outputs[] = {
        {"a.jpg", 16, 16, false}, {"a.jpg", 40, 20, false}, {"b.jpg", 40, 20, true},
        {"c.png", 16, 16, false}, {"c.png", 40, 20, false},
    };
    for (const Output& o : outputs) {
        const std::string name = StemOf(o.input) + "_" + std::to_string(o.width) + "x" + std::to_string(o.height) + ".jpg";
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> written = ReadFileBytes(scratch.path("out/" + name));
        EXPECT_EQ(ReadJpegHeader(written).progressive, o.progressive);
        EXPECT_EQ(written, Expected(in + o.input, o.width, o.height, 80, std::nullopt).bytes);
        EXPECT_EQ(written, AutoSaved(in + o.input, o.width, o.height, 80, scratch.path("autosave") + "/"));
    }
    // Nothing else: no file for the damaged picture, no temporary left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.root() / "out"), fs::directory_iterator()), 6);
}

TEST(BatchCommand, SizeLimitAnchorAndExistingFiles) {
    ScratchFolder scratch("batch-limit");
    WriteBytes(scratch.path("noise.jpg"), EncodeJpeg(Noise(128, 96), 95, false));
    const std::string noise = scratch.path("noise.jpg");

    // Not even quality 1 fits in 1 KB: said in the window's words, nothing written.
    const Result tight = RunProgram(scratch, "-s 96x96 --max-kb 1 noise.jpg");
    EXPECT_EQ(tight.status, 1);
    const EncodedTarget none = Expected(noise, 96, 96, 70, 1024);
    ASSERT_FALSE(none.choice.quality);
    EXPECT_EQ(Lines(tight.err), (std::vector<std::string>{
                                    "noise.jpg: " + DoesNotFitText(96, 96, 1, none.choice.smallestBytes),
                                    "1 file, 0 pictures written, 1 failed"}));
    EXPECT_FALSE(fs::exists(scratch.path("noise_96x96.jpg")));

    // A limit that some quality below the top fits: the highest such one, as the window chooses it.
    const std::size_t full = Expected(noise, 96, 96, 100, std::nullopt).bytes.size();
    const std::int32_t kilobytes = std::int32_t(full / 1024 / 2 + 1);
    const Result fits = RunProgram(scratch, "-s 96x96 -q 10 -a right --max-kb " + std::to_string(kilobytes) + " noise.jpg");
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(fits.err, "1 file, 1 picture written, 0 failed\n");
    const EncodedTarget limited = Expected(noise, 96, 96, 100, std::size_t(kilobytes) * 1024, Anchor::Right);
    ASSERT_TRUE(limited.choice.quality);
    EXPECT_LT(*limited.choice.quality, 100);
    EXPECT_EQ(ReadFileBytes(scratch.path("noise_96x96.jpg")), limited.bytes);

    // The file is there now: kept, and said, without --overwrite.
    const std::vector<std::uint8_t> before = ReadFileBytes(scratch.path("noise_96x96.jpg"));
    const Result again = RunProgram(scratch, "-s 96x96 noise.jpg");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(Lines(again.err), (std::vector<std::string>{
                                    "noise.jpg: \"./noise_96x96.jpg\" exists (--overwrite replaces it)",
                                    "1 file, 0 pictures written, 1 failed"}));
    EXPECT_EQ(ReadFileBytes(scratch.path("noise_96x96.jpg")), before);
    const Result replaced = RunProgram(scratch, "-s 96x96 --overwrite noise.jpg");
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(ReadFileBytes(scratch.path("noise_96x96.jpg")), Expected(noise, 96, 96, 70, std::nullopt).bytes);
}

// An output of two names is written over in place, both names getting the new
// bytes; a copy that a save cut short left in the output folder becomes a
// visible backup, told on a line of its own.
TEST(BatchCommand, AnOutputOfTwoNamesIsWrittenInPlaceAndALeftCopyIsTold) {
    ScratchFolder scratch("batch-in-place");
    WriteBytes(scratch.path("noise.jpg"), EncodeJpeg(Noise(128, 96), 95, false));
    fs::create_directory(scratch.root() / "out");
    std::ofstream(scratch.path("out/noise_96x96.jpg"), std::ios::binary) << "an older crop";
    fs::create_hard_link(scratch.path("out/noise_96x96.jpg"), scratch.path("other-name.jpg"));
    std::ofstream(scratch.path("out/.kdx-old-0-0-0-AbC123"), std::ios::binary) << "old bytes";
    const Result r = RunProgram(scratch, "-s 96x96 --overwrite -o out noise.jpg");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.err), (std::vector<std::string>{
                                "\"" + scratch.path("out/unfinished-save.kadrix-backup") +
                                    "\" holds a file's bytes before a save that did not finish",
                                "1 file, 1 picture written, 0 failed"}));
    const std::vector<std::uint8_t> expected = Expected(scratch.path("noise.jpg"), 96, 96, 70, std::nullopt).bytes;
    EXPECT_EQ(ReadFileBytes(scratch.path("out/noise_96x96.jpg")), expected);
    EXPECT_EQ(ReadFileBytes(scratch.path("other-name.jpg")), expected);
    EXPECT_EQ(Text(scratch.path("out/unfinished-save.kadrix-backup")), "old bytes");
}

TEST(BatchCommand, UsageErrorsAndCollisionsExitTwoWritingNothing) {
    ScratchFolder scratch("batch-usage");
    fs::create_directories(scratch.root() / "empty");
    fs::create_directories(scratch.root() / "x");
    fs::create_directories(scratch.root() / "y");
    WriteBytes(scratch.path("x/a.jpg"), EncodeJpeg(Gradient(8, 8), 90, false));
    WriteBytes(scratch.path("y/a.jpg"), EncodeJpeg(Gradient(8, 8), 90, false));
    struct Case { const char* arguments; int status; const char* said; } cases[] = {
        {"-s 4x4 -o out x y", 2, "\"x/a.jpg\" and \"y/a.jpg\" would both write \"out/a_4x4.jpg\""},
        {"-s 4x4 -s 4x4 -o out x", 2, "would write \"out/a_4x4.jpg\" twice"},
        {"-s 4x4 --name 'a/{n}.jpg' -o out x", 2, "must not contain \"/\""},
        {"-s 4 -o out x", 2, "size \"4\""},
        {"-o out x", 2, "--size"},
        {"-s 4x4 -o '' x", 2,
         "kadrix-batch: --output \"\" names no folder (\".\" is the working folder)\n"
         "Run kadrix-batch --help for the options.\n"},
        // An output folder that can never be made: the file is left as it was.
        {"-s 4x4 -o x/a.jpg x", 2, "kadrix-batch: --output \"x/a.jpg\" is a file, not a folder\nNothing was written.\n"},
        {"-s 4x4 -o x/a.jpg/out x", 2,
         "kadrix-batch: --output \"x/a.jpg/out\": \"x/a.jpg\" is a file, not a folder\nNothing was written.\n"},
        // Nothing at all to work on.
        {"-s 4x4 -o out empty", 2, "kadrix-batch: empty: no picture files\nNothing was written.\n"},
    };
    for (const Case& c : cases) {
        const Result r = RunProgram(scratch, c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(scratch.root() / "out")) << c.arguments;
        EXPECT_EQ(ReadFileBytes(scratch.path("x/a.jpg")), EncodeJpeg(Gradient(8, 8), 90, false)) << c.arguments;
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch.root() / "x"), fs::directory_iterator()), 1)
            << c.arguments;
    }
    const Result version = RunProgram(scratch, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "kadrix-batch (Kadrix) " KADRIX_VERSION "\n");
}

TEST(BatchCommand, AnOutputThatIsTheInputThroughALinkIsRefusedEvenWithOverwrite) {
    struct Case { const char* link; void (*make)(const fs::path& input, const fs::path& link); } cases[] = {
        {"hard", [](const fs::path& input, const fs::path& link) { fs::create_hard_link(input, link); }},
        {"symbolic", [](const fs::path& input, const fs::path& link) { fs::create_symlink(input.filename(), link); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        ScratchFolder scratch("batch-link");
        fs::create_directories(scratch.root() / "h");
        const std::vector<std::uint8_t> input = EncodeJpeg(Gradient(48, 64), 90, false);
        WriteBytes(scratch.path("h/in.jpeg"), input);
        c.make(scratch.root() / "h" / "in.jpeg", scratch.root() / "h" / "hl_24x32.jpg");

        const Result r = RunProgram(scratch, "--overwrite -s 24x32 --name 'hl_{w}x{h}.jpg' -o h h/in.jpeg");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "kadrix-batch: \"h/hl_24x32.jpg\" would be written over the input \"h/in.jpeg\"\n"
                         "Nothing was written.\n");
        EXPECT_EQ(ReadFileBytes(scratch.path("h/in.jpeg")), input);
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch.root() / "h"), fs::directory_iterator()), 2);
    }
}

// A file that cannot be opened or read is said in the system's words whatever
// its format; a broken file in the words of the format its bytes show,
// whatever its name.
TEST(BatchCommand, EachFailureNamesItsRealCause) {
    ScratchFolder scratch("batch-causes");
    const std::vector<std::uint8_t> gif = ReadFileBytes(std::string(KADRIX_TEST_DATA) + "/hat.gif");
    const std::vector<std::uint8_t> jpeg = ReadFileBytes(std::string(KADRIX_TEST_DATA) + "/hat.jpeg");
    WriteBytes(scratch.path("gif-named.jpg"), {gif.begin(), gif.begin() + 40});
    WriteBytes(scratch.path("jpeg-named.png"), {jpeg.begin(), jpeg.begin() + 200});
    WriteBytes(scratch.path("broken.png"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
    std::string cutJpegError;
    try {
        ReadPictureFile(scratch.path("jpeg-named.png"), ImageFormat::Png);
    } catch (const UserError& e) {
        cutJpegError = e.what();
    }
    ASSERT_TRUE(cutJpegError.starts_with("JPEG error #")) << cutJpegError;
    const std::string missing = "\". No such file or directory";
    struct Case { const char* input; std::string line; } cases[] = {
        {"gone.png", "gone.png: Cannot open file \"" + scratch.path("gone.png") + missing},
        {"gone.gif", "gone.gif: Cannot open file \"" + scratch.path("gone.gif") + missing},
        {"gone.webp", "gone.webp: Cannot open file \"" + scratch.path("gone.webp") + missing},
        {"gone.heic", "gone.heic: Cannot open file \"" + scratch.path("gone.heic") + missing},
        {"gone.avif", "gone.avif: Cannot open file \"" + scratch.path("gone.avif") + missing},
        {"gone.jpg", "gone.jpg: Cannot open file \"" + scratch.path("gone.jpg") + missing},
        {"gone.bmp", "gone.bmp: Cannot open file \"" + scratch.path("gone.bmp") + missing},
        {"gone.txt", "gone.txt: Cannot open file \"" + scratch.path("gone.txt") + missing},
        {"broken.png", "broken.png: Image format error"},
        {"gif-named.jpg", "gif-named.jpg: Image format error"},
        {"jpeg-named.png", "jpeg-named.png: " + cutJpegError},
    };
    for (const Case& c : cases) {
        const Result r = RunProgram(scratch, std::string("-s 8x8 ") + c.input);
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_EQ(Lines(r.err), (std::vector<std::string>{c.line, "1 file, 0 pictures written, 1 failed"}));
    }
    EXPECT_EQ(scratch.entries(), 5u) << "no output beside the inputs and the two kept streams";
}

// Running again with the input folder as the output folder: the first run's
// outputs are no inputs of the second, whose outputs are there already.
TEST(BatchCommand, ARunAgainIntoTheInputFolderTakesNoEarlierOutputAsAnInput) {
    ScratchFolder scratch("batch-again");
    fs::create_directories(scratch.root() / "in");
    WriteBytes(scratch.path("in/a.jpg"), EncodeJpeg(Gradient(48, 64), 90, false));
    const Result first = RunProgram(scratch, "-s 24x32 -s 8x8 -o in in");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "1 file, 2 pictures written, 0 failed\n");

    const Result again = RunProgram(scratch, "-s 24x32 -s 8x8 -o in in");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(Lines(again.err), (std::vector<std::string>{
                                    "in/a.jpg: \"in/a_24x32.jpg\" exists (--overwrite replaces it)",
                                    "in/a.jpg: \"in/a_8x8.jpg\" exists (--overwrite replaces it)",
                                    "1 file, 0 pictures written, 1 failed"}));

    const Result replaced = RunProgram(scratch, "-s 24x32 -s 8x8 --overwrite -o in in");
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(replaced.err, "1 file, 2 pictures written, 0 failed\n");
    EXPECT_EQ(ReadFileBytes(scratch.path("in/a_8x8.jpg")), Expected(scratch.path("in/a.jpg"), 8, 8, 70, std::nullopt).bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.root() / "in"), fs::directory_iterator()), 3);
}

// A folder without a picture beside other inputs: said, the others written, and
// the run fails.
TEST(BatchCommand, AnEmptyFolderBesideOtherInputsFailsTheRun) {
    ScratchFolder scratch("batch-empty");
    fs::create_directories(scratch.root() / "empty");
    std::ofstream(scratch.path("empty/notes.txt")) << "no picture";
    WriteBytes(scratch.path("a.jpg"), EncodeJpeg(Gradient(8, 8), 90, false));
    const Result r = RunProgram(scratch, "-s 4x4 -o out empty a.jpg");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.err), (std::vector<std::string>{"empty: no picture files", "1 file, 1 picture written, 0 failed"}));
    EXPECT_TRUE(fs::is_regular_file(scratch.path("out/a_4x4.jpg")));
}

// The first Ctrl+C stops the run between files: the files after the one at work
// are not written, the summary says where it stopped, and the exit status is
// 128 + 2. One worker, so files go in order: the missing file's line comes
// first, then a.jpg, whose output of two names is written in place and so waits
// for the lock held here until the signal is sent. Whether the signal found the
// run still working on a.jpg (it stops before writing) or waiting for the lock
// (it writes the file, then stops), nothing after a.jpg is touched.
TEST(BatchCommand, SigintStopsTheRunBetweenFilesAndExitsWith130) {
    ScratchFolder scratch("batch-sigint");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        WriteBytes(scratch.path(name), EncodeJpeg(Gradient(8, 8), 90, false));
    fs::create_directory(scratch.root() / "out");
    std::ofstream(scratch.path("out/a_4x4.jpg"), std::ios::binary) << "an older crop";
    fs::create_hard_link(scratch.path("out/a_4x4.jpg"), scratch.path("other-name.jpg"));
    const Result r = RunStoppedBySigint(
        scratch, {"-j", "1", "-s", "4x4", "--overwrite", "-o", "out", "missing.png", "a.jpg", "b.jpg", "c.jpg"},
        scratch.path("out/a_4x4.jpg"));
    EXPECT_EQ(r.status, 130) << r.err;
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0], "missing.png: Cannot open file \"" + scratch.path("missing.png") + "\". No such file or directory");
    const bool aWritten = Text(scratch.path("out/a_4x4.jpg")) != "an older crop";
    EXPECT_EQ(lines[1], aWritten ? "Stopped after 2 of 4 files, 1 picture written, 1 failed"
                                 : "Stopped after 1 of 4 files, 0 pictures written, 1 failed");
    EXPECT_FALSE(fs::exists(scratch.path("out/b_4x4.jpg")));
    EXPECT_FALSE(fs::exists(scratch.path("out/c_4x4.jpg")));
}

// Nobody reads standard error any more: the run goes on and ends with the
// status it earned, not by SIGPIPE at its first line.
TEST(BatchCommand, StandardErrorGoneStopsNothing) {
    ScratchFolder scratch("batch-pipe");
    WriteBytes(scratch.path("a.jpg"), EncodeJpeg(Gradient(8, 8), 90, false));
    WriteBytes(scratch.path("b.jpg"), EncodeJpeg(Gradient(8, 8), 90, false));
    EXPECT_EQ(RunWithStandardErrorGone(scratch, {"-j", "1", "-s", "4x4", "-o", "out", "missing.png", "a.jpg", "b.jpg"}),
              1);
    EXPECT_TRUE(fs::is_regular_file(scratch.path("out/a_4x4.jpg")));
    EXPECT_TRUE(fs::is_regular_file(scratch.path("out/b_4x4.jpg")));
    EXPECT_EQ(RunWithStandardErrorGone(scratch, {"-s", "4x4", "-o", "out2", "a.jpg"}), 0);
    EXPECT_TRUE(fs::is_regular_file(scratch.path("out2/a_4x4.jpg")));
}

}  // namespace
}  // namespace kadrix
