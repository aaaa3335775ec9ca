#include "base/replace_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string ErrorOf(const std::string& path, const std::string& bytes) {
    try {
        ReplaceFile(path, Bytes(bytes));
    } catch (const UserError& e) {
        return e.what();
    }
    return "";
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

TEST(ReplaceFile, ALinkIsFollowedAndItsTargetReplaced) {
    Folder f;
    ReplaceFile(f.path("real.jpg"), Bytes("old"));
    fs::create_symlink("real.jpg", f.root() / "link.jpg");
    ReplaceFile(f.path("link.jpg"), Bytes("new"));
    EXPECT_TRUE(fs::is_symlink(f.root() / "link.jpg"));
    EXPECT_EQ(Contents(f.path("real.jpg")), "new");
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
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = ErrorOf(path, std::string(5000, 'x'));
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(error, "Cannot write file \"" + path + "\". File too large");
    EXPECT_EQ(Contents(path), "old picture");
    EXPECT_EQ(f.entries(), 1u);
}

}  // namespace
}  // namespace kadrix
