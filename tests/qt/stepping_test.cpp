#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/paths.h"
#include "document/folder_list.h"
#include "formats/picture_file.h"
#include "program/extensions.h"
#include "qt/test_window.h"
#include "support/jpeg_test_support.h"
#include "support/scratch_folder.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

// A folder of JPEG photos, each with pixels of its own, and a few small files.
struct PhotoFolder : ScratchFolder {
    std::vector<std::string> names;
    PhotoFolder() : ScratchFolder("qt-stepping") {
        for (int n = 0; n < 5; ++n) {
            testing::LibjpegInput input{1600, 1200, 3};
            input.samples.resize(std::size_t(input.width) * std::size_t(input.height) * 3);
            for (std::size_t i = 0; i < input.samples.size(); ++i)
                input.samples[i] = std::uint8_t((i * 7 + i / 4800 * (n + 3)) ^ (i >> 11));
            const std::vector<std::uint8_t> jpeg = testing::LibjpegEncode(input, [](void*) {});
            const std::string name = "photo" + std::to_string(n) + ".jpg";
            std::ofstream(path(name), std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
            names.push_back(name);
        }
        for (const char* source : {"hat.bmp", "basn2c08.png"}) {
            fs::copy_file(fs::path(KADRIX_TEST_DATA) / source, root() / source);
            names.push_back(source);
        }
    }
};

Picture DirectRead(const std::string& path) {
    return ReadPictureFile(path, FormatOfExtension(LowerExtension(path))).picture;
}

void Release(TestWindow& w, int key) {
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w.mainWindow->view(), &event);
}

// Held keys while reads are in flight, a read ending now and then: the window
// ends on the file that stepping file by file ends on, with that file's
// pixels, title and place in the list.
TEST(SteppingOnTheWindow, HeldKeysEndOnTheFileEveryKeyDownCountsTo) {
    PhotoFolder folder;
    TestWindow w;
    w.mainWindow->app().BeginOpenImage(folder.path("photo0.jpg"));
    w.decodes.hold = true;
    FolderList list = w.state().folder;
    struct Burst { int key; int presses; int readEndsEvery; } bursts[] = {
        {Qt::Key_Right, 9, 2}, {Qt::Key_Left, 4, 1}, {Qt::Key_Down, 13, 5}, {Qt::Key_Up, 1, 1}, {Qt::Key_Right, 2, 9},
    };
    for (const Burst& b : bursts) {
        const bool next = b.key == Qt::Key_Right || b.key == Qt::Key_Down;
        for (int i = 0; i < b.presses; ++i) {
            list.Index = next ? NextFileIndex(list, list.Index) : PreviousFileIndex(list, list.Index);
            w.key(b.key, Qt::NoModifier, i > 0);
            if (i % b.readEndsEvery == 0 && w.decodes.heldCount() > 0) w.decodes.finishNext();
        }
        Release(w, b.key);
        w.waitForOpening();
        const std::string& expected = list.Files[std::size_t(list.Index)];
        const std::string name = FileNamePart(expected);
        EXPECT_EQ(FileNamePart(w.state().dialogs.OpenDialogFileName), name);
        EXPECT_EQ(w.state().folder.Index, list.Index);
        EXPECT_EQ(w.title().find("Kadrix - " + name + " ("), 0u) << w.title();
        EXPECT_TRUE(w.state().picture.SourceBitmap == DirectRead(expected)) << name;
    }
    EXPECT_TRUE(w.boxes.empty());
}

// A step onto the file read ahead shows it before the key handler returns.
TEST(SteppingOnTheWindow, TheFileReadAheadIsShownByTheKeyItself) {
    PhotoFolder folder;
    TestWindow w;
    w.mainWindow->app().BeginOpenImage(folder.path("photo1.jpg"));
    const Stepping& stepping = w.mainWindow->app().stepping();
    ASSERT_TRUE(stepping.idle());
    ASSERT_EQ(stepping.preloadedPath(), folder.path("photo2.jpg"));
    w.key(Qt::Key_Right);
    EXPECT_FALSE(stepping.waiting());
    EXPECT_EQ(w.title().find("Kadrix - photo2.jpg (1600x1200)"), 0u) << w.title();
    EXPECT_TRUE(w.state().picture.SourceBitmap == DirectRead(folder.path("photo2.jpg")));
}

// Commands given while a file is on its way act on the picture shown; the file
// then replaces it whole.
TEST(SteppingOnTheWindow, ATurnWhileAFileIsReadActsOnTheShownPicture) {
    PhotoFolder folder;
    TestWindow w;
    w.mainWindow->app().BeginOpenImage(folder.path("hat.bmp"));
    w.decodes.hold = true;
    const std::string title = w.title();
    w.key(Qt::Key_Left);
    w.key(Qt::Key_Left, Qt::NoModifier, true);  // two ahead: never read ahead
    Release(w, Qt::Key_Left);
    ASSERT_TRUE(w.mainWindow->app().stepping().waiting());
    w.mainWindow->action(Component::RotateRight)->trigger();
    EXPECT_EQ(w.title(), title);
    EXPECT_EQ(w.state().picture.SourceBitmap.width(), 112);  // hat.bmp is 90 x 112
    w.waitForOpening();
    EXPECT_EQ(FileNamePart(w.state().dialogs.OpenDialogFileName), "photo4.jpg");
    EXPECT_TRUE(w.state().picture.SourceBitmap == DirectRead(folder.path("photo4.jpg")));
}

// The window may close, and go, while reads run.
TEST(SteppingOnTheWindow, ExitWhileAFileIsReadEndsCleanly) {
    PhotoFolder folder;
    TestWindow w;
    w.mainWindow->app().BeginOpenImage(folder.path("photo0.jpg"));
    w.decodes.hold = true;
    w.key(Qt::Key_Right);
    w.key(Qt::Key_Right, Qt::NoModifier, true);
    ASSERT_TRUE(w.mainWindow->app().stepping().waiting());
    w.mainWindow->action(Component::Exit)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(w.mainWindow->isVisible());
    w.ownedWindow.reset();
    w.mainWindow = nullptr;
    QApplication::processEvents();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy pointer went with the window";
}

}  // namespace
}  // namespace kadrix
