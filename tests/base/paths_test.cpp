#include "base/paths.h"

#include <gtest/gtest.h>

namespace kadrix {
namespace {

TEST(Paths, FolderNameAndLowerExtension) {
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

TEST(Paths, ProgramFolderIsAbsoluteWithTrailingSlash) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
}

}  // namespace
}  // namespace kadrix
