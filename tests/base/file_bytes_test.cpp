/*
 * Runs the file reader and the size query over real files, links, a fifo, devices and a folder,
 * all named inside a scratch folder. Two helpers turn a result or a UserError's text into one
 * string, so that success and refusal fit the same table column. An exception of another type is
 * not caught there and fails the test.
 */
#include "base/file_bytes.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/error.h"
#include "support/scratch_folder.h"

namespace kadrix {
namespace {

// The bytes read as text, or the error's text.
std::string Outcome(const std::string& path) {
    try {
        const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
        return std::string(bytes.begin(), bytes.end());
    } catch (const UserError& e) {
        return e.what();
    }
}

std::string SizeOutcome(const std::string& path) {
    try {
        return std::to_string(RegularFileSize(path));
    } catch (const UserError& e) {
        return e.what();
    }
}

TEST(ReadFileBytes, OnlyARegularFileOrALinkToOneIsReadAndNothingElseIsWaitedOn) {
    ScratchFolder f("bytes");
    std::ofstream(f.path("a.gif"), std::ios::binary) << "GIF89a";
    f.link("l.gif", "a.gif");
    f.fifo("b.jpg");                  // opening it for reading would wait for a writer
    f.link("z.bmp", "/dev/zero");     // reading it would never end
    f.link("n.png", "/dev/null");
    // Linux lets a folder be opened read-only and fails only at the read, yet both calls must
    // refuse it with this same reason.
    std::filesystem::create_directory(f.root() / "d.png");
    const auto cannotOpen = [&](const char* name, const std::string& reason) {
        return "Cannot open file \"" + f.path(name) + "\". " + reason;
    };
    // Both calls look through a link: l.gif gives 6, the length of "GIF89a", not 5, the length of
    // the link text "a.gif".
    struct Case { const char* name; std::string read, size; } cases[] = {
        {"a.gif", "GIF89a", "6"},
        {"l.gif", "GIF89a", "6"},
        {"b.jpg", cannotOpen("b.jpg", "Not a regular file"), cannotOpen("b.jpg", "Not a regular file")},
        {"z.bmp", cannotOpen("z.bmp", "Not a regular file"), cannotOpen("z.bmp", "Not a regular file")},
        {"n.png", cannotOpen("n.png", "Not a regular file"), cannotOpen("n.png", "Not a regular file")},
        {"d.png", cannotOpen("d.png", "Is a directory"), cannotOpen("d.png", "Is a directory")},
        {"none.jpg", cannotOpen("none.jpg", "No such file or directory"),
         cannotOpen("none.jpg", "No such file or directory")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Outcome(f.path(c.name)), c.read) << c.name;
        EXPECT_EQ(SizeOutcome(f.path(c.name)), c.size) << c.name;
    }
}

// Error texts show the full path: a relative name with the working folder in front.
TEST(ReadFileBytes, NamesAMissingFileByItsFullPath) {
    ScratchFolder f("bytes");
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is put back before the check and
    // before the scratch folder goes. The error text must already hold the full path by then, as
    // it is built while the relative name still resolves here.
    std::filesystem::current_path(f.root());
    const std::string outcome = Outcome("missing.bmp");
    std::filesystem::current_path(before);
    EXPECT_EQ(outcome, "Cannot open file \"" + f.path("missing.bmp") + "\". No such file or directory");
}

}  // namespace
}  // namespace kadrix
