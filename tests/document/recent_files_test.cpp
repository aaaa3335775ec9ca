/*
 * Checks the list of recently opened files as plain data and as menu entries. NoteRecentFile puts
 * a path at the front, RecentFileCaptions turns the paths into menu texts, and ShowRecentFiles
 * passes them to the shell. TakeRecentFile hands back the chosen path and drops it from the list
 * if the file no longer exists, so later indices shift and the order of calls matters.
 */
#include "document/recent_files.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/file_bytes.h"
#include "support/fake_shell.h"
#include "support/scratch_folder.h"

namespace kadrix {
namespace {

using Files = std::vector<std::string>;

TEST(RecentFiles, TheLastOpenedComesFirstOnceAndTheOldestBeyondTenDropsOff) {
    Files files;
    // Twelve paths, 0 to 11, go into a list that keeps ten: 11 ends up first, 2 last, and 0 and 1
    // have dropped off.
    for (int i = 0; i < 12; ++i) NoteRecentFile(files, "/p/" + std::to_string(i) + ".jpg");
    ASSERT_EQ(files.size(), kMaxRecentFiles);
    EXPECT_EQ(files.front(), "/p/11.jpg");
    EXPECT_EQ(files.back(), "/p/2.jpg");
    NoteRecentFile(files, "/p/5.jpg");  // again: moves to the top, not added twice
    EXPECT_EQ(files.size(), kMaxRecentFiles);
    EXPECT_EQ(files[0], "/p/5.jpg");
    EXPECT_EQ(files[1], "/p/11.jpg");
    EXPECT_EQ(std::count(files.begin(), files.end(), "/p/5.jpg"), 1);
    // A path given relative to the working folder is kept whole, dots resolved.
    NoteRecentFile(files, "sub/../beach.jpg");
    EXPECT_EQ(files[0], FullPath("beach.jpg"));
}

TEST(RecentFiles, EntriesNameTheFileAndTheFolderWhereTwoNamesAreTheSame) {
    // The folder is added only where the same file name occurs more than once, and then to each of
    // those entries; sea.png stays bare between the two beach.jpg. A file directly under the root
    // shows "/" and not an empty folder.
    struct Case { Files files; Files captions; } cases[] = {
        {{"/a/beach.jpg", "/b/sea.png"}, {"beach.jpg", "sea.png"}},
        {{"/a/beach.jpg", "/b/sea.png", "/home/u/beach.jpg"},
         {"beach.jpg (/a)", "sea.png", "beach.jpg (/home/u)"}},
        {{"/beach.jpg", "/x/beach.jpg"}, {"beach.jpg (/)", "beach.jpg (/x)"}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(RecentFileCaptions(c.files), c.captions) << c.files.size();
}

TEST(RecentFiles, TheMenuShowsTheListAndAFileThatIsGoneLeavesIt) {
    ScratchFolder folder("recent");
    std::ofstream(folder.path("here.jpg")) << "x";
    std::filesystem::create_symlink(folder.path("nowhere.jpg"), folder.path("link.jpg"));
    Files files{folder.path("gone.jpg"), folder.path("here.jpg"), folder.path("link.jpg")};

    FakeShell shell;
    ShowRecentFiles(files, shell);
    // The menu items count from 1 and the list from 0, so RecentFile2 shows files[1]. Three files
    // leave items 4 to 10 hidden.
    EXPECT_EQ(shell.itemCaptions[Component::RecentFile2], "here.jpg");
    EXPECT_TRUE(shell.visible[Component::RecentFile3]);
    EXPECT_FALSE(shell.visible[Component::RecentFile4]);
    EXPECT_FALSE(shell.visible[Component::RecentFile10]);
    EXPECT_TRUE(shell.enabled[Component::OpenRecentMenu]);
    EXPECT_TRUE(shell.enabled[Component::ClearRecent]);

    // Each is opened all the same, so that the open says why it cannot be.
    EXPECT_EQ(TakeRecentFile(files, 0), folder.path("gone.jpg"));
    // With gone.jpg removed, link.jpg has moved from index 2 to 1, which is the index used next.
    EXPECT_EQ(files, (Files{folder.path("here.jpg"), folder.path("link.jpg")}));
    EXPECT_EQ(TakeRecentFile(files, 1), folder.path("link.jpg"));  // a link to nothing is gone too
    EXPECT_EQ(TakeRecentFile(files, 0), folder.path("here.jpg"));
    EXPECT_EQ(files, Files{folder.path("here.jpg")});
    // An index beyond the list gives no path and changes nothing.
    EXPECT_EQ(TakeRecentFile(files, 5), std::nullopt);

    files.clear();
    // The same shell is used again, so items made visible by the first call must now be hidden
    // explicitly.
    ShowRecentFiles(files, shell);
    EXPECT_FALSE(shell.visible[Component::RecentFile1]);
    EXPECT_FALSE(shell.enabled[Component::OpenRecentMenu]);
    EXPECT_FALSE(shell.enabled[Component::ClearRecent]);
}

}  // namespace
}  // namespace kadrix
