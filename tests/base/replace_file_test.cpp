#include "base/replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/error.h"
#include "support/scratch_folder.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

struct Folder : ScratchFolder {
    Folder() : ScratchFolder("replace") {}
    std::string path(const char* name) const { return ScratchFolder::path(name); }
};

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string ErrorOf(const std::string& path, const std::string& bytes, const ReplaceOptions& options = {}) {
    try {
        ReplaceFile(path, Bytes(bytes), options);
    } catch (const UserError& e) {
        return e.what();
    }
    return "";
}

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Runs the job as an ordinary user: as nobody when the tests run as root, who
// may write anything; as the user itself otherwise.
template <class Job>
void AsOrdinaryUser(Job job) {
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(setegid(kNoGroup), 0);
        ASSERT_EQ(seteuid(kNobody), 0);
    }
    job();
    if (root) {
        ASSERT_EQ(seteuid(0), 0);
        ASSERT_EQ(setegid(0), 0);
    }
}

// The user AsOrdinaryUser runs as.
uid_t OrdinaryUser() { return geteuid() == 0 ? kNobody : geteuid(); }

struct stat StatusOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

// Runs the job with writes limited to `limit` bytes a file: a write past it ends
// short, as on a full disk.
template <class Job>
void WithFileSizeLimit(rlim_t limit, Job job) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    job();
    setrlimit(RLIMIT_FSIZE, &old);
}

TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
    Folder f;
    const std::string path = f.path("out.jpg");
    ReplaceFile(path, Bytes("first"));
    EXPECT_EQ(Contents(path), "first");
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    chmod(path.c_str(), 0640);
    ReplaceFile(path, Bytes("second, longer"));
    EXPECT_EQ(Contents(path), "second, longer");
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(f.entries(), 1u);  // no temporary file left behind
}

// Sets the umask for as long as it lives, then puts the old one back.
class UmaskFor {
public:
    explicit UmaskFor(mode_t mask) : old_(umask(mask)) {}
    ~UmaskFor() { umask(old_); }
    UmaskFor(const UmaskFor&) = delete;
    UmaskFor& operator=(const UmaskFor&) = delete;

private:
    mode_t old_;
};

TEST(ReplaceFile, ANewFileTakesTheModeTheUmaskLeaves) {
    Folder f;
    {
        UmaskFor mask(027);
        ReplaceFile(f.path("group.jpg"), Bytes("for the group"));
    }
    {
        // Not even the owner may write the file it makes, which is written all the same.
        UmaskFor mask(0277);
        ReplaceFile(f.path("read-only.jpg"), Bytes("read only"));
    }
    EXPECT_EQ(StatusOf(f.path("group.jpg")).st_mode & 07777, 0640u);
    EXPECT_EQ(StatusOf(f.path("read-only.jpg")).st_mode & 07777, 0400u);
    EXPECT_EQ(Contents(f.path("group.jpg")), "for the group");
    EXPECT_EQ(Contents(f.path("read-only.jpg")), "read only");
    EXPECT_EQ(f.entries(), 2u);  // no temporary file left behind
}

TEST(ReplaceFile, ALinkIsFollowedAndItsTargetReplaced) {
    Folder f;
    ReplaceFile(f.path("real.jpg"), Bytes("old"));
    fs::create_symlink("real.jpg", f.root() / "link.jpg");
    ReplaceFile(f.path("link.jpg"), Bytes("new"));
    EXPECT_TRUE(fs::is_symlink(f.root() / "link.jpg"));
    EXPECT_EQ(Contents(f.path("real.jpg")), "new");
}

// Made only where nothing stands at the name: a file, a link to a file and a
// link to nothing are each kept as they are, and nothing is left beside them.
TEST(ReplaceFile, OnlyNewKeepsWhateverStandsAtTheName) {
    Folder f;
    ReplaceFile(f.path("victim.txt"), Bytes("the victim's"));
    ReplaceFile(f.path("there.jpg"), Bytes("precious"));
    fs::create_symlink("victim.txt", f.root() / "link.jpg");
    fs::create_symlink("nowhere.txt", f.root() / "dangling.jpg");
    for (const char* name : {"there.jpg", "link.jpg", "dangling.jpg"})
        EXPECT_THROW(ReplaceFile(f.path(name), Bytes("new"), {.onlyNew = true}), FileExists) << name;
    EXPECT_EQ(Contents(f.path("there.jpg")), "precious");
    EXPECT_EQ(Contents(f.path("victim.txt")), "the victim's");
    EXPECT_TRUE(fs::is_symlink(f.root() / "link.jpg"));
    EXPECT_FALSE(fs::exists(f.root() / "nowhere.txt"));
    EXPECT_TRUE(ReplaceFile(f.path("free.jpg"), Bytes("new"), {.onlyNew = true}));
    EXPECT_EQ(Contents(f.path("free.jpg")), "new");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(f.root())) ++entries;
    EXPECT_EQ(entries, 5u);  // victim, there, link, dangling, free: no temporary left
}

TEST(ReplaceFile, AMissingFolderIsReportedWithTheFullPath) {
    Folder f;
    const std::string path = f.path("missing/out.jpg");
    EXPECT_EQ(ErrorOf(path, "x"), "Cannot create file \"" + path + "\". No such file or directory");
    EXPECT_EQ(ErrorOf(f.root().string(), "x"), "Cannot create file \"" + f.root().string() + "\". Is a directory");
}

TEST(ReplaceFile, AFileTheUserMayNotWriteIsNotReplaced) {
    Folder f;
    const std::string path = f.path("locked.jpg");
    ReplaceFile(path, Bytes("kept"));
    chmod(path.c_str(), 0444);
    // Root may write anything: check as an ordinary user.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    const std::string error = ErrorOf(path, "lost");
    if (root) {
        ASSERT_EQ(seteuid(0), 0);
    }
    EXPECT_EQ(error, "Cannot create file \"" + path + "\". Permission denied");
    EXPECT_EQ(Contents(path), "kept");
}

TEST(ReplaceFile, AShortWriteIsReportedAndLeavesTheOldFileAndNoTemporary) {
    Folder f;
    const std::string path = f.path("out.jpg");
    ReplaceFile(path, Bytes("old picture"));
    // A file size limit makes the write end short, as a full disk would.
    std::string error;
    WithFileSizeLimit(1000, [&] { error = ErrorOf(path, std::string(5000, 'x')); });
    EXPECT_EQ(error, "Cannot write file \"" + path + "\". File too large");
    EXPECT_EQ(Contents(path), "old picture");
    EXPECT_EQ(f.entries(), 1u);
}

// Where a rename would split the file from its other names, hand it to another
// owner or is not allowed in the folder, the file is written over in place: the
// same inode, owner and every name showing the new bytes.
TEST(ReplaceFile, WritesInPlaceWhereARenameWouldSplitOrTakeTheFileOrIsNotAllowed) {
    const bool root = geteuid() == 0;
    struct Case {
        const char* why;
        bool needsRoot;     // another user's file can only be made by root
        bool ordinaryUser;  // the save runs as an ordinary user
        std::function<std::vector<std::string>(Folder&)> setUp;  // the path, then its other names
    } cases[] = {
        {"a file of two hard links", false, false,
         [](Folder& f) {
             ReplaceFile(f.path("a.jpg"), Bytes("old picture"));
             std::filesystem::create_hard_link(f.path("a.jpg"), f.path("b.jpg"));
             return std::vector<std::string>{f.path("a.jpg"), f.path("b.jpg")};
         }},
        {"the user's writable file in a read-only folder", false, true,
         [](Folder& f) {
             std::filesystem::create_directory(f.root() / "ro");
             ReplaceFile(f.path("ro/a.jpg"), Bytes("old picture"));
             EXPECT_EQ(chown(f.path("ro/a.jpg").c_str(), OrdinaryUser(), gid_t(-1)), 0);
             chmod(f.path("ro").c_str(), 0555);
             return std::vector<std::string>{f.path("ro/a.jpg")};
         }},
        {"another user's writable file in a sticky folder", true, true,
         [](Folder& f) {
             std::filesystem::create_directory(f.root() / "tmp");
             chmod(f.path("tmp").c_str(), 01777);
             ReplaceFile(f.path("tmp/a.jpg"), Bytes("old picture"));
             chmod(f.path("tmp/a.jpg").c_str(), 0666);
             return std::vector<std::string>{f.path("tmp/a.jpg")};
         }},
        {"another user's file saved by root", true, false,
         [](Folder& f) {
             ReplaceFile(f.path("a.jpg"), Bytes("old picture"));
             EXPECT_EQ(chown(f.path("a.jpg").c_str(), kNobody, kNoGroup), 0);
             return std::vector<std::string>{f.path("a.jpg")};
         }},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && !root) continue;
        Folder f;
        // Where the file's folder cannot hold a copy of its old bytes, this one does.
        const ScratchFolder kept("kept");
        ASSERT_EQ(chown(kept.root().c_str(), OrdinaryUser(), gid_t(-1)), 0);
        const ReplaceOptions options{.keptFolder = kept.dir()};
        const std::vector<std::string> names = c.setUp(f);
        const struct stat before = StatusOf(names[0]);
        std::string error;
        if (c.ordinaryUser)
            AsOrdinaryUser([&] { error = ErrorOf(names[0], "new picture", options); });
        else
            error = ErrorOf(names[0], "new picture");
        EXPECT_EQ(error, "") << c.why;
        const struct stat after = StatusOf(names[0]);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.why;
        EXPECT_EQ(after.st_uid, before.st_uid) << c.why;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.why;
        for (const std::string& name : names) EXPECT_EQ(Contents(name), "new picture") << c.why << ": " << name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FolderOf(names[0])),
                                std::filesystem::directory_iterator()),
                  std::ptrdiff_t(names.size()))
            << c.why << ": no temporary file left behind";
        EXPECT_EQ(kept.entries(), 0u) << c.why << ": no copy left behind";
        chmod(FolderOf(names[0]).c_str(), 0755);  // so that the scratch folder can go
    }
}

TEST(ReplaceFile, AFailedWriteInPlaceWritesTheOldBytesBack) {
    Folder f;
    ReplaceFile(f.path("a.jpg"), Bytes("old picture"));
    std::filesystem::create_hard_link(f.path("a.jpg"), f.path("b.jpg"));
    std::string error;
    WithFileSizeLimit(1000, [&] { error = ErrorOf(f.path("a.jpg"), std::string(5000, 'x')); });
    EXPECT_EQ(error, "Cannot write file \"" + f.path("a.jpg") + "\". File too large");
    EXPECT_EQ(Contents(f.path("a.jpg")), "old picture");
    EXPECT_EQ(Contents(f.path("b.jpg")), "old picture");
}

TEST(ReplaceFile, AReplacedFileKeepsItsGroupAndExtendedAttributes) {
    Folder f;
    const std::string path = f.path("a.jpg");
    ReplaceFile(path, Bytes("old picture"));
    if (setxattr(path.c_str(), "user.kadrix.note", "kept", 4, 0) != 0) GTEST_SKIP() << "no extended attributes here";
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(path.c_str(), uid_t(-1), kNoGroup), 0);  // a group other than the user's own
    }
    const struct stat before = StatusOf(path);
    ReplaceFile(path, Bytes("new picture"));
    const struct stat after = StatusOf(path);
    EXPECT_NE(after.st_ino, before.st_ino);  // replaced whole, by the rename
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(Contents(path), "new picture");
    char value[16] = {};
    EXPECT_EQ(getxattr(path.c_str(), "user.kadrix.note", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
    EXPECT_EQ(f.entries(), 1u);
}

TEST(ReplaceFile, ANameOfTheLongestLengthIsMadeAndReplacedAndALongerOneIsReported) {
    Folder f;
    // 255 bytes, the most a name may have.
    const std::string longest = (f.root() / (std::string(251, 'n') + ".jpg")).string();
    ReplaceFile(longest, Bytes("first"));
    ReplaceFile(longest, Bytes("second"));
    EXPECT_EQ(Contents(longest), "second");
    const std::string tooLong = (f.root() / (std::string(252, 'n') + ".jpg")).string();
    EXPECT_EQ(ErrorOf(tooLong, "x"), "Cannot create file \"" + tooLong + "\". File name too long");
    EXPECT_EQ(f.entries(), 1u);
}

TEST(ReplaceFile, AFifoIsRefusedWithoutWaitingAndStaysAFifo) {
    Folder f;
    const std::string fifo = f.fifo("out.jpg");  // opening it to write would wait for a reader
    const std::string link = f.link("link.jpg", "out.jpg");
    for (const std::string& path : {fifo, link}) {
        EXPECT_EQ(ErrorOf(path, "x"), "Cannot create file \"" + path + "\". Not a regular file");
        EXPECT_TRUE(S_ISFIFO(StatusOf(fifo).st_mode));
    }
    EXPECT_EQ(f.entries(), 2u);
}

// The links in the folder and where each points, to tell that a refused save
// left them as they were.
std::vector<std::pair<std::string, std::string>> LinksIn(const Folder& f) {
    std::vector<std::pair<std::string, std::string>> links;
    for (const auto& entry : fs::recursive_directory_iterator(f.root()))
        if (entry.is_symlink()) links.emplace_back(entry.path().string(), fs::read_symlink(entry.path()).string());
    std::sort(links.begin(), links.end());
    return links;
}

// A file real.jpg and a chain of `count` links to it, each to the one before;
// gives the last link.
std::string ChainOfLinks(Folder& f, int count) {
    ReplaceFile(f.path("real.jpg"), Bytes("old"));
    std::string last = "real.jpg";
    for (int i = 1; i <= count; ++i) {
        const std::string name = "chain" + std::to_string(i) + ".jpg";
        f.link(name, last);
        last = name;
    }
    return (f.root() / last).string();
}

// A path whose links never end in a file is refused with the system's reason,
// as one that ends in a device is; the links stay as they were. A chain as long
// as the system follows (40 links) still reaches its file.
TEST(ReplaceFile, ALinkThatNeverEndsOrEndsInADeviceIsRefusedAndLeftAsItWas) {
    const std::string loop = "Too many levels of symbolic links";
    struct Case {
        const char* why;
        std::function<std::string(Folder&)> setUp;  // the path to save
        std::string reason;                         // "" for a save that succeeds
    } cases[] = {
        {"a link to itself", [](Folder& f) { return f.link("Photo003.jpg", "Photo003.jpg"); }, loop},
        {"two links that point to each other",
         [](Folder& f) {
             f.link("b.jpg", "a.jpg");
             return f.link("a.jpg", "b.jpg");
         },
         loop},
        {"a link into a ring of links",
         [](Folder& f) {
             f.link("b.jpg", "a.jpg");
             f.link("a.jpg", "b.jpg");
             return f.link("c.jpg", "a.jpg");
         },
         loop},
        {"a folder that is a link to itself",
         [](Folder& f) {
             f.link("loop", "loop");
             return f.path("loop/out.jpg");
         },
         loop},
        {"a link to a device", [](Folder& f) { return f.link("null.jpg", "/dev/null"); }, kNotARegularFile},
        {"41 links", [](Folder& f) { return ChainOfLinks(f, 41); }, loop},
        {"40 links", [](Folder& f) { return ChainOfLinks(f, 40); }, ""},
    };
    for (const auto& c : cases) {
        Folder f;
        const std::string path = c.setUp(f);
        const auto links = LinksIn(f);
        const std::size_t entries = f.entries();
        const std::string error = ErrorOf(path, "new picture");
        if (c.reason.empty()) {
            EXPECT_EQ(error, "") << c.why;
            EXPECT_EQ(Contents(f.path("real.jpg")), "new picture") << c.why;
        } else {
            EXPECT_EQ(error, "Cannot create file \"" + path + "\". " + c.reason) << c.why;
        }
        EXPECT_EQ(LinksIn(f), links) << c.why;
        EXPECT_EQ(f.entries(), entries) << c.why << ": nothing made or removed";
    }
}

// The names in the folder that start with prefix.
std::vector<std::string> NamesStartingWith(const Folder& f, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(f.root()))
        if (entry.path().filename().string().starts_with(prefix)) names.push_back(entry.path().filename().string());
    return names;
}

constexpr std::size_t kMiB = std::size_t(1) << 20;

// Whether the file system of the scratch folders makes files without a name
// (O_TMPFILE); where it does not, a temporary file has its name from the start.
bool HasUnnamedFiles() {
    const int fd = open(fs::temp_directory_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// Bytes for the saves that a process is killed in: `size` of them, different
// for each seed and hardly ever alike at the same place.
std::string Payload(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    return bytes;
}

// Which of the given bytes a file holds, for messages that do not print megabytes.
std::string WhichOf(const std::string& contents, const std::vector<std::pair<std::string, std::string>>& known) {
    for (const auto& [name, bytes] : known)
        if (contents == bytes) return name;
    return "neither (" + std::to_string(contents.size()) + " bytes)";
}

// Where a child that saves is stopped: once `at` bytes are written to the file
// saved over (inTarget) or to a file beside it. The child tells the parent then
// and waits to be killed, or, when it should go on, goes on and is killed
// whenever the parent gets to it.
struct Stop {
    bool inTarget;
    std::size_t at;
    bool goOn = false;
};

// What the hook in the child knows: the inode of the file saved over (0 for a
// new one), where to stop, and the pipe to tell the parent through.
struct ChildStop {
    ino_t target = 0;
    Stop stop {};
    int tell = -1;
    bool told = false;
};
ChildStop childStop;

void StopTheChild(int fd, std::size_t written) {
    struct stat st {};
    if (childStop.told || written < childStop.stop.at || fstat(fd, &st) != 0) return;
    if ((childStop.target != 0 && st.st_ino == childStop.target) != childStop.stop.inTarget) return;
    childStop.told = true;
    const char sign = 1;
    if (write(childStop.tell, &sign, 1) != 1) _exit(3);
    if (!childStop.stop.goOn)
        for (;;) pause();
}

// A child process that saves the bytes as path and is stopped as `stop` says;
// the parent kills it with SIGKILL then, or when it ends its life, whichever is
// first. reached() says whether the child got to the stop.
class SavingChild {
public:
    SavingChild(const std::string& path, const std::string& bytes, Stop stop, const std::string& keptFolder = "") {
        struct stat st {};
        const ino_t target = stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            childStop = ChildStop{target, stop, fds[1], false};
            try {
                ReplaceFile(path, Bytes(bytes), {.progress = &StopTheChild, .keptFolder = keptFolder});
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        close(fds[1]);
        heard_ = fds[0];
    }
    ~SavingChild() { kill(); }
    SavingChild(const SavingChild&) = delete;
    SavingChild& operator=(const SavingChild&) = delete;

    // Waits for the child to get to its stop or end; true if it got there.
    bool reached() {
        if (!waited_) {
            char sign = 0;
            reached_ = read(heard_, &sign, 1) == 1;
            waited_ = true;
        }
        return reached_;
    }
    // Kills the child at once, unless it has ended, and waits for it to go.
    void kill() {
        if (pid_ <= 0) return;
        reached();
        ::kill(pid_, SIGKILL);
        int status = 0;
        EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "the child saved with an error or was stopped otherwise: " << status;
        close(heard_);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int heard_ = -1;
    bool waited_ = false;
    bool reached_ = false;
};

TEST(ReplaceFile, SavesLeaveNoTemporaryName) {
    Folder f;
    ReplaceFile(f.path("new.jpg"), Bytes("new"));
    ReplaceFile(f.path("new.jpg"), Bytes("replaced"));
    ReplaceFile(f.path("linked.jpg"), Bytes("old"));
    fs::create_hard_link(f.path("linked.jpg"), f.path("other-name.jpg"));
    ReplaceFile(f.path("linked.jpg"), Bytes("written in place"));
    EXPECT_EQ(Contents(f.path("new.jpg")), "replaced");
    EXPECT_EQ(Contents(f.path("other-name.jpg")), "written in place");
    EXPECT_EQ(NamesStartingWith(f, "."), std::vector<std::string>{});
    EXPECT_EQ(f.entries(), 3u);
}

// A save killed while its file is written, or just before the rename, leaves
// no temporary file behind, and the target whole: as it was, or absent when it
// was new. One that is killed at any moment leaves the old or the new bytes.
TEST(ReplaceFile, ASaveKilledWhileItWritesItsTemporaryFileLeavesNothingBehind) {
    if (!HasUnnamedFiles()) GTEST_SKIP() << "the file system of the scratch folders has no unnamed files";
    const std::string old = Payload(3 * kMiB, 1);
    const std::string fresh = Payload(4 * kMiB, 2);
    struct Case {
        const char* why;
        bool replace;  // over an old file of one name, else a new one
        Stop stop;
    } cases[] = {
        {"a new file, before its first byte", false, {false, 0}},
        {"a new file, half written", false, {false, 2 * kMiB}},
        {"a new file, all written", false, {false, 4 * kMiB}},
        {"a replacement, before its first byte", true, {false, 0}},
        {"a replacement, a megabyte written", true, {false, kMiB}},
        {"a replacement, all written", true, {false, 4 * kMiB}},
    };
    for (const auto& c : cases) {
        Folder f;
        const std::string path = f.path("out.jpg");
        if (c.replace) ReplaceFile(path, Bytes(old));
        {
            SavingChild child(path, fresh, c.stop);
            ASSERT_TRUE(child.reached()) << c.why;
        }
        EXPECT_EQ(NamesStartingWith(f, ".kdx"), std::vector<std::string>{}) << c.why;
        if (c.replace)
            EXPECT_EQ(WhichOf(Contents(path), {{"old", old}, {"new", fresh}}), "old") << c.why;
        else
            EXPECT_FALSE(fs::exists(path)) << c.why;
    }
    // Killed as soon as the parent gets to it after the writing begins: the
    // moment varies from one run to the next.
    for (int run = 0; run < 8; ++run) {
        Folder f;
        const std::string path = f.path("out.jpg");
        ReplaceFile(path, Bytes(old));
        {
            SavingChild child(path, fresh, {false, std::size_t(run % 4) * kMiB, true});
            EXPECT_TRUE(child.reached()) << run;
        }
        EXPECT_NE(WhichOf(Contents(path), {{"old", old}, {"new", fresh}}).substr(0, 7), "neither") << run;
        EXPECT_EQ(NamesStartingWith(f, ".kdx"), std::vector<std::string>{}) << run;
    }
}

// Which of the known bytes each hidden copy in the folder starts with: a copy
// holds a file's old bytes, then its record.
std::vector<std::string> KeptIn(const ScratchFolder& f,
                                const std::vector<std::pair<std::string, std::string>>& known) {
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(f.root())) {
        if (!entry.path().filename().string().starts_with(".kdx")) continue;
        const std::string contents = Contents(entry.path().string());
        std::string which = "neither";
        for (const auto& [name, bytes] : known)
            if (contents.starts_with(bytes)) {
                which = name;
                break;
            }
        kept.push_back(which);
    }
    return kept;
}

// The backups in the folder and which of the known bytes each holds.
std::vector<std::pair<std::string, std::string>> BackupsIn(
    const ScratchFolder& f, const std::vector<std::pair<std::string, std::string>>& known) {
    std::vector<std::pair<std::string, std::string>> backups;
    for (const auto& entry : fs::recursive_directory_iterator(f.root()))
        if (entry.path().filename().string().find(".kadrix-backup") != std::string::npos)
            backups.emplace_back(entry.path().filename().string(), WhichOf(Contents(entry.path().string()), known));
    std::sort(backups.begin(), backups.end());
    return backups;
}

// A folder with a.jpg and its second name b.jpg, which a save writes over in
// place, holding `old`.
void TwoNames(const Folder& f, const std::string& old) {
    ReplaceFile(f.path("a.jpg"), Bytes(old));
    fs::create_hard_link(f.path("a.jpg"), f.path("b.jpg"));
}

// Options that collect the notes a save gives.
struct NoteTaker {
    std::vector<std::string> notes;
    ReplaceOptions options(const std::string& keptFolder = "") {
        return {.keptFolder = keptFolder, .note = [this](const std::string& note) { notes.push_back(note); }};
    }
};

// A save that writes over a file in place is killed at every piece it writes,
// from the copy of its old bytes to the end of the writing: beside a file of two
// names, and in the kept folder for a file in a folder the user may not write.
// The file then holds the old bytes or the new ones whole, or the old ones are
// kept whole; the next save puts it right: the new bytes stay where they were
// written whole, the old ones are written back (and that is told) where the
// file was left torn, and nothing is left behind.
TEST(ReplaceFile, AWriteInPlaceKilledAtEveryWriteLosesNothingAndTheNextSavePutsItRight) {
    const std::string old = Payload(3 * kMiB, 1);
    const std::string longer = Payload(4 * kMiB, 2);
    const std::string shorter = Payload(2 * kMiB, 3);
    for (const bool readOnlyFolder : {false, true}) {
        for (const std::string* fresh : {&longer, &shorter}) {
            std::vector<Stop> stops;
            for (std::size_t at = 0; at <= old.size(); at += kMiB) stops.push_back({false, at});
            for (std::size_t at = 0; at <= fresh->size(); at += kMiB) stops.push_back({true, at});
            for (const Stop& stop : stops) {
                // Without unnamed files, a copy is kept under a temporary name until it is whole.
                if (!stop.inTarget && !HasUnnamedFiles()) continue;
                const std::string why = std::string(readOnlyFolder ? "read-only folder" : "two names") +
                                        (fresh == &longer ? ", longer" : ", shorter") +
                                        (stop.inTarget ? ", file at " : ", copy at ") +
                                        std::to_string(stop.at / kMiB) + " MiB";
                Folder f;
                const ScratchFolder kept("kept");
                const ScratchFolder elsewhere("elsewhere");
                for (const ScratchFolder* folder : {&kept, &elsewhere})
                    ASSERT_EQ(chown(folder->root().c_str(), OrdinaryUser(), gid_t(-1)), 0);
                std::vector<std::string> names = {f.path("a.jpg")};
                if (readOnlyFolder) {
                    ReplaceFile(f.path("a.jpg"), Bytes(old));
                    ASSERT_EQ(chown(f.path("a.jpg").c_str(), OrdinaryUser(), gid_t(-1)), 0);
                    chmod(f.root().c_str(), 0555);
                } else {
                    TwoNames(f, old);
                    names.push_back(f.path("b.jpg"));
                }
                const std::vector<std::pair<std::string, std::string>> known = {{"old", old}, {"new", *fresh}};
                // The file in a read-only folder is saved by an ordinary user, who may write it.
                const auto asSaver = [readOnlyFolder](const auto& job) {
                    if (readOnlyFolder)
                        AsOrdinaryUser(job);
                    else
                        job();
                };
                std::optional<SavingChild> child;
                asSaver([&] { child.emplace(f.path("a.jpg"), *fresh, stop, kept.dir()); });
                ASSERT_TRUE(child->reached()) << why;
                child.reset();

                const std::string afterKill = WhichOf(Contents(f.path("a.jpg")), known);
                const std::vector<std::string> copies = readOnlyFolder ? KeptIn(kept, known) : KeptIn(f, known);
                EXPECT_TRUE(afterKill == "old" || afterKill == "new" || copies == std::vector<std::string>{"old"})
                    << why << ": the file holds " << afterKill << ", " << copies.size() << " copies are kept";

                // The next save, of another file: into the same folder, or, where
                // that cannot be written, elsewhere.
                NoteTaker notes;
                asSaver([&] {
                    ReplaceFile((readOnlyFolder ? elsewhere : f).path("other.jpg"), Bytes("another picture"),
                                notes.options(kept.dir()));
                });
                const bool newWhole = stop.inTarget && stop.at == fresh->size() && fresh == &longer;
                const bool torn = stop.inTarget && stop.at > 0 && !newWhole;
                for (const std::string& name : names)
                    EXPECT_EQ(WhichOf(Contents(name), known), newWhole ? "new" : "old") << why << ": " << name;
                EXPECT_EQ(notes.notes.size(), torn ? 1u : 0u) << why;
                EXPECT_EQ(NamesStartingWith(f, "."), std::vector<std::string>{}) << why;
                EXPECT_EQ(kept.entries(), 0u) << why;
                EXPECT_EQ(BackupsIn(f, known).size(), 0u) << why;
                chmod(f.root().c_str(), 0755);
            }
        }
    }
    // Killed as soon as the parent gets to it after the writing in place begins:
    // the moment varies from one run to the next.
    for (int run = 0; run < 8; ++run) {
        Folder f;
        TwoNames(f, old);
        const std::string& fresh = run % 2 == 0 ? longer : shorter;
        {
            SavingChild child(f.path("a.jpg"), fresh, {true, std::size_t(run % 3) * kMiB, true});
            EXPECT_TRUE(child.reached()) << run;
        }
        const std::vector<std::pair<std::string, std::string>> known = {{"old", old}, {"new", fresh}};
        ReplaceFile(f.path("other.jpg"), Bytes("another picture"));
        const std::string afterNextSave = WhichOf(Contents(f.path("a.jpg")), known);
        EXPECT_TRUE(afterNextSave == "old" || afterNextSave == "new") << run << ": " << afterNextSave;
        EXPECT_TRUE(Contents(f.path("b.jpg")) == Contents(f.path("a.jpg"))) << run << ": the names differ";
        EXPECT_EQ(NamesStartingWith(f, "."), std::vector<std::string>{}) << run;
    }
}

// A save that puts old bytes back, killed while it writes them, leaves the file
// torn all the same, and the copy for the next save to finish with.
TEST(ReplaceFile, PuttingOldBytesBackKilledHalfwayIsFinishedByTheNextSave) {
    const std::string old = Payload(3 * kMiB, 1);
    const std::string fresh = Payload(4 * kMiB, 2);
    Folder f;
    TwoNames(f, old);
    {
        SavingChild child(f.path("a.jpg"), fresh, {true, 2 * kMiB});
        ASSERT_TRUE(child.reached());
    }
    {
        // The save of a new file writes nothing before it puts a.jpg right.
        SavingChild child(f.path("other.jpg"), "another picture", {false, kMiB});
        ASSERT_TRUE(child.reached());
    }
    const std::vector<std::pair<std::string, std::string>> known = {{"old", old}, {"new", fresh}};
    EXPECT_EQ(KeptIn(f, known), std::vector<std::string>{"old"});
    NoteTaker notes;
    ReplaceFile(f.path("other.jpg"), Bytes("another picture"), notes.options());
    EXPECT_EQ(WhichOf(Contents(f.path("a.jpg")), known), "old");
    EXPECT_EQ(notes.notes.size(), 1u);
    EXPECT_EQ(NamesStartingWith(f, "."), std::vector<std::string>{});
}

// A copy is written back only where the file is still the torn result of the
// save that made it. Saved again since (through another name, in another
// folder), rewritten by another program at a length between the old and the
// new, removed and its inode taken by a new file: the file is left as it is,
// and the copy becomes a visible backup that one note tells of.
TEST(ReplaceFile, ACopyIsWrittenBackOnlyOverTheTornResultOfItsOwnSave) {
    const std::string old = Payload(3 * kMiB, 1);
    const std::string fresh = Payload(4 * kMiB, 2);
    const std::string between = Payload(3 * kMiB + kMiB / 2, 4);
    const std::string savedAgain = Payload(3 * kMiB + 12345, 5);
    // Rewrites the file in place, as another program would: the same inode, cut to the new length.
    const auto rewrite = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    struct Case {
        const char* why;
        Stop stop;  // where the first save is killed
        std::function<void(Folder&)> since;
        const char* nextSave;  // the name saved next in the folder
        const char* holds;     // what a.jpg holds after it, "" when it is gone
        bool backup;           // the old bytes are a visible backup then
    } cases[] = {
        {"nothing since; another file is saved", {true, kMiB}, [](Folder&) {}, "other.jpg", "old", false},
        {"nothing since; the same file is saved again", {true, kMiB}, [](Folder&) {}, "a.jpg", "saved again", false},
        {"saved again through its name in another folder", {true, kMiB},
         [&](Folder& f) { ReplaceFile(f.path("away/b.jpg"), Bytes(savedAgain)); }, "other.jpg", "saved again", true},
        {"rewritten by another program at a length between", {true, kMiB},
         [&](Folder& f) { rewrite(f.path("a.jpg"), between); }, "other.jpg", "between", true},
        {"saved whole, then rewritten at a length between", {true, 4 * kMiB},
         [&](Folder& f) { rewrite(f.path("a.jpg"), between); }, "other.jpg", "between", true},
        {"both names removed, new files made", {true, kMiB},
         [&](Folder& f) {
             fs::remove(f.path("a.jpg"));
             fs::remove(f.path("away/b.jpg"));
             for (int i = 0; i < 20; ++i) rewrite(f.path(("copied" + std::to_string(i) + ".jpg").c_str()), between);
         },
         "other.jpg", "", true},
        {"both names removed, a new file made under the name", {true, kMiB},
         [&](Folder& f) {
             fs::remove(f.path("a.jpg"));
             fs::remove(f.path("away/b.jpg"));
             rewrite(f.path("a.jpg"), between);
         },
         "other.jpg", "between", true},
    };
    for (const auto& c : cases) {
        Folder f;
        fs::create_directory(f.root() / "away");
        ReplaceFile(f.path("a.jpg"), Bytes(old));
        fs::create_hard_link(f.path("a.jpg"), f.path("away/b.jpg"));
        {
            SavingChild child(f.path("a.jpg"), fresh, c.stop);
            ASSERT_TRUE(child.reached()) << c.why;
        }
        c.since(f);
        NoteTaker notes;
        ReplaceFile(f.path(c.nextSave), Bytes(c.nextSave == std::string("a.jpg") ? savedAgain : "another"),
                    notes.options());
        const std::vector<std::pair<std::string, std::string>> known = {
            {"old", old}, {"new", fresh}, {"saved again", savedAgain}, {"between", between}};
        if (*c.holds == '\0')
            EXPECT_FALSE(fs::exists(f.path("a.jpg"))) << c.why;
        else
            EXPECT_EQ(WhichOf(Contents(f.path("a.jpg")), known), c.holds) << c.why;
        for (int i = 0; i < 20; ++i) {
            const std::string copied = f.path(("copied" + std::to_string(i) + ".jpg").c_str());
            if (fs::exists(copied)) {
                EXPECT_EQ(WhichOf(Contents(copied), known), "between") << c.why << ": " << copied;
            }
        }
        using Backups = std::vector<std::pair<std::string, std::string>>;
        const Backups backups = c.backup ? Backups{{"a.jpg.kadrix-backup", "old"}} : Backups{};
        EXPECT_EQ(BackupsIn(f, known), backups) << c.why;
        EXPECT_EQ(notes.notes.size(), 1u) << c.why;
        if (c.backup && !notes.notes.empty()) {
            EXPECT_EQ(notes.notes[0], "\"" + f.path("a.jpg.kadrix-backup") + "\" holds what \"" + f.path("a.jpg") +
                                          "\" held before a save that did not finish")
                << c.why;
        }
        EXPECT_EQ(NamesStartingWith(f, ".kdx"), std::vector<std::string>{}) << c.why;

        // Told once: the next save finds nothing more to tell.
        NoteTaker later;
        ReplaceFile(f.path("other.jpg"), Bytes("once more"), later.options());
        EXPECT_EQ(later.notes, std::vector<std::string>{}) << c.why;
    }
}

// Copies that the older scheme left (the old bytes alone, named for the inode
// of their file) are never written back: they become backups, told once.
TEST(ReplaceFile, CopiesOfTheOlderSchemeBecomeBackups) {
    const std::string old = Payload(3 * kMiB, 1);
    const std::string between = Payload(3 * kMiB + kMiB / 2, 4);
    Folder f;
    ReplaceFile(f.path("a.jpg"), Bytes(between));
    char olderName[96];
    std::snprintf(olderName, sizeof olderName, ".kdx-old-%llx-400000-1f2e3d-AbC123",
                  static_cast<unsigned long long>(StatusOf(f.path("a.jpg")).st_ino));
    std::ofstream(f.path(olderName), std::ios::binary) << old;
    std::ofstream(f.path(".kdx-old-0-0-0-XyZ789"), std::ios::binary) << "of a file long gone";
    NoteTaker notes;
    ReplaceFile(f.path("other.jpg"), Bytes("another"), notes.options());
    const std::vector<std::pair<std::string, std::string>> known = {
        {"old", old}, {"between", between}, {"gone", "of a file long gone"}};
    EXPECT_EQ(WhichOf(Contents(f.path("a.jpg")), known), "between");
    EXPECT_EQ(BackupsIn(f, known), (std::vector<std::pair<std::string, std::string>>{
                                       {"a.jpg.kadrix-backup", "old"}, {"unfinished-save.kadrix-backup", "gone"}}));
    EXPECT_EQ(notes.notes.size(), 2u);
    EXPECT_EQ(NamesStartingWith(f, "."), std::vector<std::string>{});
    NoteTaker later;
    ReplaceFile(f.path("other.jpg"), Bytes("again"), later.options());
    EXPECT_EQ(later.notes, std::vector<std::string>{});
}

// Files of the user's whose names only begin as the program's copies do are
// none of its own: a save into their folder leaves them as they are, and says
// nothing of them.
TEST(ReplaceFile, FilesNamedLikeCopiesButNotToTheLetterAreLeftAlone) {
    Folder f;
    const std::vector<std::string> names = {".kdx-kept-1.jpg", ".kdx-kept-AbC1234", ".kdx-kept-AbC12",
                                            ".kdx-old-notes", ".kdx-old-0-0-AbC123", ".kdx-old-0-0-0-AbC12.jpg"};
    for (const std::string& name : names) std::ofstream(f.path(name.c_str()), std::ios::binary) << "the user's " << name;
    NoteTaker notes;
    ReplaceFile(f.path("a.jpg"), Bytes("a save"), notes.options());
    EXPECT_EQ(notes.notes, std::vector<std::string>{});
    for (const std::string& name : names) EXPECT_EQ(Contents(f.path(name.c_str())), "the user's " + name) << name;
    EXPECT_FALSE(fs::exists(f.root() / "unfinished-save.kadrix-backup"));
}

// Where a file's old bytes can be kept nowhere (its folder and the kept folder
// cannot be written), it is written over only when the user agrees; without
// anyone to ask, it is refused.
TEST(ReplaceFile, AFileWhoseOldBytesCanBeKeptNowhereIsWrittenOnlyWhenTheUserAgrees) {
    struct Case {
        const char* why;
        std::optional<bool> answer;  // nothing: nobody to ask
        std::string error;
        const char* holds;
    } cases[] = {
        {"nobody to ask", std::nullopt, kCannotBeKept, "old picture"},
        {"the user says no", false, "", "old picture"},
        {"the user says yes", true, "", "new picture"},
    };
    for (const auto& c : cases) {
        Folder f;
        const ScratchFolder nowhere("nowhere");
        ReplaceFile(f.path("a.jpg"), Bytes("old picture"));
        ASSERT_EQ(chown(f.path("a.jpg").c_str(), OrdinaryUser(), gid_t(-1)), 0);
        chmod(f.root().c_str(), 0555);
        chmod(nowhere.root().c_str(), 0555);
        std::vector<std::string> asked;
        ReplaceOptions options{.keptFolder = nowhere.dir()};
        if (c.answer)
            options.writeWithoutCopy = [&](const std::string& question) {
                asked.push_back(question);
                return *c.answer;
            };
        std::string error;
        bool written = false;
        AsOrdinaryUser([&] {
            try {
                written = ReplaceFile(f.path("a.jpg"), Bytes("new picture"), options);
            } catch (const UserError& e) {
                error = e.what();
            }
        });
        if (c.error.empty())
            EXPECT_EQ(error, "") << c.why;
        else
            EXPECT_EQ(error, "Cannot write file \"" + f.path("a.jpg") + "\". " + c.error) << c.why;
        EXPECT_EQ(written, c.holds == std::string("new picture")) << c.why;
        EXPECT_EQ(Contents(f.path("a.jpg")), c.holds) << c.why;
        EXPECT_EQ(asked, c.answer ? std::vector<std::string>{WriteWithoutCopyQuestion(f.path("a.jpg"))}
                                  : std::vector<std::string>{})
            << c.why;
        chmod(f.root().c_str(), 0755);
        chmod(nowhere.root().c_str(), 0755);
    }
}

// A save into the folder while another still writes a file over in place
// leaves that one's copy, and the file, to it.
TEST(ReplaceFile, ACopyOfAWriteStillGoingOnIsLeftAlone) {
    const std::string old = Payload(3 * kMiB, 1);
    const std::string fresh = Payload(4 * kMiB, 2);
    Folder f;
    TwoNames(f, old);
    const std::vector<std::pair<std::string, std::string>> known = {{"old", old}, {"new", fresh}};
    SavingChild child(f.path("a.jpg"), fresh, {true, kMiB});
    ASSERT_TRUE(child.reached());
    const std::string during = Contents(f.path("a.jpg"));
    ReplaceFile(f.path("other.jpg"), Bytes("another picture"));
    EXPECT_TRUE(Contents(f.path("a.jpg")) == during) << "the file was changed under the save writing it";
    EXPECT_EQ(KeptIn(f, known), std::vector<std::string>{"old"});
    child.kill();
    ReplaceFile(f.path("other.jpg"), Bytes("another picture"));
    EXPECT_EQ(WhichOf(Contents(f.path("a.jpg")), known), "old");
    EXPECT_EQ(NamesStartingWith(f, "."), std::vector<std::string>{});
}

// The peak resident memory of this process, in bytes.
std::size_t PeakResident() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return std::size_t(usage.ru_maxrss) * 1024;
}

// Writing over a large file in place streams its old bytes to the copy and never
// holds them: the memory of the save does not follow the file's size.
TEST(ReplaceFile, AWriteInPlaceOverALargeFileDoesNotHoldItInMemory) {
    constexpr std::size_t kLarge = 160 * kMiB;
    Folder f;
    {
        std::ofstream out(f.path("a.jpg"), std::ios::binary);
        const std::string piece = Payload(kMiB, 6);
        for (std::size_t i = 0; i < kLarge / kMiB; ++i) out << piece;
    }
    fs::create_hard_link(f.path("a.jpg"), f.path("b.jpg"));
    // Measured in a child of its own, so that what the tests before used counts not.
    const pid_t pid = fork();
    if (pid == 0) {
        const std::size_t before = PeakResident();
        try {
            ReplaceFile(f.path("a.jpg"), Bytes("a small new picture"));
        } catch (...) {
            _exit(2);
        }
        _exit(PeakResident() - before < 48 * kMiB ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save held the file: " << status;
    EXPECT_EQ(Contents(f.path("b.jpg")), "a small new picture");
    EXPECT_EQ(NamesStartingWith(f, "."), std::vector<std::string>{});
}

}  // namespace
}  // namespace kadrix
