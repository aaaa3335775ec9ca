#include "document/folder_list.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "program/state.h"
#include "support/scratch_folder.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

// A scratch folder that makes small files by name.
struct Folder : ScratchFolder {
    Folder() : ScratchFolder("folder") {}
    std::string path() const { return dir(); }
    void file(const std::string& name) const { std::ofstream(root() / name) << "x"; }
};

std::vector<std::string> Names(const std::vector<std::string>& paths, const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.substr(folder.size()));
    return out;
}

TEST(UpdateFolderList, ListsPictureFilesOnlySortedWithCaseIgnored) {
    Folder f;
    for (const char* n : {"c.gif", "A.png", "b.JPG", "notes.txt", ".h.png", "noextension"}) f.file(n);
    fs::create_directory(f.root() / "sub.jpg");
    fs::create_directory_symlink(f.root() / "sub.jpg", f.root() / "link.png");  // a link to a folder is a folder
    fs::create_symlink(f.root() / "A.png", f.root() / "d.bmp");                   // a link to a file is listed
    f.fifo("e.jpg");                 // would hang the window when stepped onto
    f.link("z.bmp", "/dev/zero");    // would be read without end

    AppState state;
    const PathCollator collator("C");
    UpdateFolderList(state.folder, f.path() + "b.JPG", collator);
    EXPECT_EQ(state.folder.Path, f.path());
    EXPECT_EQ(Names(state.folder.Files, f.path()),
              (std::vector<std::string>{".h.png", "A.png", "b.JPG", "c.gif", "d.bmp"}));
    EXPECT_EQ(state.folder.Index, 2);
}

TEST(UpdateFolderList, NamesThatCollateEqualKeepTheOrderOfTheirBytesAndTheOpenedOneIsFoundExactly) {
    Folder f;
    // A.png and a.png differ only in case; two names in invalid UTF-8 both read as U+FFFD.
    for (const char* n : {"caf\xE9.jpg", "b.png", "a.png", "caf\xE8.jpg", "A.png"}) f.file(n);
    AppState state;
    const PathCollator collator("C");
    UpdateFolderList(state.folder, f.path() + "b.png", collator);
    const std::vector<std::string> sorted{"A.png", "a.png", "b.png", "caf\xE8.jpg", "caf\xE9.jpg"};
    EXPECT_EQ(Names(state.folder.Files, f.path()), sorted);
    struct Case { const char* opened; std::int32_t index; } cases[] = {
        {"A.png", 0}, {"a.png", 1}, {"caf\xE8.jpg", 3}, {"caf\xE9.jpg", 4},
        {"B.PNG", 2},            // no entry of these bytes: found by the collation
        {"caf\xE7.jpg", 3},      // likewise, the first of the names it collates equal to
    };
    for (const auto& c : cases) {
        UpdateFolderList(state.folder, f.path() + c.opened, collator);
        EXPECT_EQ(state.folder.Index, c.index) << c.opened;
    }
    // Read again in any order the file system gives, the list is the same.
    state.folder.Path = "none";
    UpdateFolderList(state.folder, f.path() + "a.png", collator);
    EXPECT_EQ(Names(state.folder.Files, f.path()), sorted);
}

TEST(PathCollator, AccentsSortAmongTheirLettersInTheRootAndEnglishOrders) {
    for (const char* locale : {"C", "POSIX", "en_US.UTF-8", "de_DE.UTF-8@euro"}) {
        const PathCollator c(locale);
        std::vector<std::string> names{"f.png", "ez.png", "\xC3\xA9" "a.png", "EB.png"};
        std::sort(names.begin(), names.end(), [&](const auto& a, const auto& b) { return c.less(a, b); });
        EXPECT_EQ(names, (std::vector<std::string>{"\xC3\xA9" "a.png", "EB.png", "ez.png", "f.png"})) << locale;
        EXPECT_EQ(c.compare("/x/Photo.JPG", "/x/photo.jpg"), 0) << locale;  // case ignored
        EXPECT_NE(c.compare("e.png", "\xC3\xA9.png"), 0) << locale;          // accents are not
    }
}

TEST(UpdateFolderList, SameFolderTextIsNotReadAgainOtherTextIs) {
    Folder f;
    f.file("a.png");
    f.file("b.png");
    AppState state;
    const PathCollator collator("C");
    UpdateFolderList(state.folder, f.path() + "a.png", collator);
    f.file("c.png");  // added after the list was built
    UpdateFolderList(state.folder, f.path() + "b.png", collator);
    EXPECT_EQ(state.folder.Files.size(), 2u);
    EXPECT_EQ(state.folder.Index, 1);

    // The same folder through a path that differs in bytes is read again.
    UpdateFolderList(state.folder, f.path() + "./c.png", collator);
    EXPECT_EQ(state.folder.Files.size(), 3u);
    EXPECT_EQ(state.folder.Index, 2);

    UpdateFolderList(state.folder, f.path() + "missing.png", collator);  // not in the list
    EXPECT_EQ(state.folder.Index, -1);
}

TEST(StepThroughFolder, WrapsAtBothEndsAndStartsFromTheEndsWhenOffTheList) {
    AppState state;
    FolderList& folder = state.folder;
    EXPECT_FALSE(CanStep(folder));  // nothing opened yet
    folder.Path = "/p/";
    EXPECT_FALSE(CanStep(folder));  // a folder whose list is empty: nothing to step to
    folder.Files = {"/p/a.png", "/p/b.png", "/p/c.png"};
    EXPECT_TRUE(CanStep(folder));
    EXPECT_EQ(NextFileIndex(folder, 2), 0);
    EXPECT_EQ(PreviousFileIndex(folder, 0), 2);
    EXPECT_EQ(PreviousFileIndex(folder, 2), 1);
    EXPECT_EQ(NextFileIndex(folder, -1), 0);
    EXPECT_EQ(PreviousFileIndex(folder, -1), 2);
    folder.Files = {"/p/only.png"};
    EXPECT_EQ(NextFileIndex(folder, 0), 0);
    EXPECT_EQ(PreviousFileIndex(folder, 0), 0);
}

TEST(CollectFolderImages, AnUnreadableFolderAddsNothing) {
    std::vector<std::string> list{"/kept.png"};
    CollectFolderImages("/nonexistent-kadrix-folder/", list);
    EXPECT_EQ(list, std::vector<std::string>{"/kept.png"});
}

}  // namespace
}  // namespace kadrix
