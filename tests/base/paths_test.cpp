/*
 * Checks how paths are split into folder, name, stem and extension, and how a shipped file is
 * found from the program's folder. The splitting cases use text alone; the search cases need real
 * entries in a scratch folder.
 */
#include "base/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_folder.h"

namespace kadrix {
namespace {

TEST(Paths, FolderNameAndLowerExtension) {
    // The folder part keeps its slash, so folder and name joined give the path back.
    EXPECT_EQ(FolderPart("/home/u/beach.jpg"), "/home/u/");
    EXPECT_EQ(FolderPart("beach.jpg"), "");
    EXPECT_EQ(FileNamePart("/home/u/beach.jpg"), "beach.jpg");
    EXPECT_EQ(LowerExtension("/a/PHOTO.JPEG"), ".jpeg");
    EXPECT_EQ(LowerExtension("photo.Png"), ".png");
    EXPECT_EQ(LowerExtension("archive.tar.GZ"), ".gz");
    EXPECT_EQ(LowerExtension("/a.d/noext"), "");  // a dot in the folder is no extension
    EXPECT_EQ(LowerExtension("/a/.h.png"), ".png");
    EXPECT_EQ(LowerExtension("/a/trailing."), ".");
}

TEST(Paths, StemDropsTheFolderAndTheLastExtension) {
    EXPECT_EQ(StemOf("a/b/photo.x.jpg"), "photo.x");
    EXPECT_EQ(StemOf("photo"), "photo");
    EXPECT_EQ(StemOf("dir.d/photo"), "photo");
    // A leading dot counts as the start of an extension here, unlike in std::filesystem, whose
    // stem of ".png" is ".png".
    EXPECT_EQ(StemOf(".png"), "");
}

TEST(Paths, ProgramFolderIsAbsoluteWithTrailingSlash) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
}

TEST(Paths, AShippedFileBesideTheProgramComesFirstElseTheDataFolders) {
    ScratchFolder scratch("shipped");
    std::filesystem::create_directories(scratch.root() / "bin" / "help.htm");  // a folder of that name is no file
    std::filesystem::create_directories(scratch.root() / "portable");
    std::ofstream(scratch.path("portable/help.htm")) << "<p>help</p>";
    const std::string root = scratch.dir();
    // The data folder is relative to the program's folder, and ".." is resolved in the text: from
    // /opt/kadrix/bin/, three of them drop bin, kadrix and opt, leaving /usr/local/share/kadrix/.
    // No share folder is made in the scratch folder, so the fallback path is given even where no
    // file exists.
    struct Case {
        std::string programFolder, dataFolder, expected;
    } cases[] = {
        {root + "portable/", "../share/kadrix/", root + "portable/help.htm"},
        {root + "bin/", "../share/kadrix/", root + "share/kadrix/help.htm"},
        {"/opt/kadrix/bin/", "../../../usr/local/share/kadrix/", "/usr/local/share/kadrix/help.htm"},
        {"/usr/bin/", "../share/kadrix/", "/usr/share/kadrix/help.htm"},
        {"/opt/kadrix/./bin/", "./../share/kadrix/", "/opt/kadrix/share/kadrix/help.htm"},
        {"/", "../share/kadrix/", "/share/kadrix/help.htm"},  // ".." at the root stays there
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShippedFile(c.programFolder, c.dataFolder, "help.htm"), c.expected) << c.programFolder;
}

}  // namespace
}  // namespace kadrix
