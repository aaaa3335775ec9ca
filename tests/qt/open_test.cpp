/*
 * Drives the main window through the ways a picture can arrive: a drop, the open dialog, the arrow
 * keys, the clipboard and the command line. The tests copy samples into place, send Qt events or
 * trigger menu actions, and call waitForOpening before they read the result, because a file is
 * opened later than the event that asks for it. The title is the main evidence, as it carries the
 * name, the pixel size and the kilobytes. Message boxes are read from boxes, so an empty list
 * means that nothing was reported.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "qt/test_window.h"
#include "support/scratch_folder.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

// The window with a scratch folder to open pictures from.
struct Window : TestWindow {
    ScratchFolder scratch{"qt-open"};
    // Initialised from scratch, so it has to stay declared after it: members are built in the
    // order of their declaration.
    fs::path folder = scratch.root();
    using TestWindow::TestWindow;

    // Copies a sample under a new name and returns the full path, so a test chooses the content
    // and the extension separately. An earlier copy of that name is replaced.
    std::string put(const char* source, const char* name) {
        fs::copy_file(fs::path(KADRIX_TEST_DATA) / source, folder / name, fs::copy_options::overwrite_existing);
        return (folder / name).string();
    }
};

TEST(OpenOnTheWindow, ADropOpensTheFirstLocalFileOnly) {
    Window w;
    const std::string first = w.put("hat.gif", "first.gif");
    const std::string second = w.put("hat.bmp", "second.bmp");
    QMimeData data;
    // The web address stands first, so taking the first URL instead of the first local file would
    // fail here.
    data.setUrls({QUrl("https://example.invalid/x.png"), QUrl::fromLocalFile(QString::fromStdString(first)),
                  QUrl::fromLocalFile(QString::fromStdString(second))});
    const QPoint at(50, 50);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.mainWindow, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.mainWindow, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(w.title(), "Kadrix");  // the drop is over before the file is opened
    // The drop only asks for the opening, so the event loop has to run before there is anything to
    // wait for.
    QApplication::processEvents();
    w.waitForOpening();
    EXPECT_EQ(w.title(), "Kadrix - first.gif (90x112) 12 KB");
    EXPECT_EQ(w.mainWindow->statusPanel(1)->text(), "Scale 100%");
    EXPECT_EQ(w.view().ScaleFieldText, "100");

    QMimeData text;
    // A local file that is no picture, so the complaint has to come from the opening and not from
    // the drop itself.
    text.setUrls({QUrl::fromLocalFile(QString::fromStdString(w.put("README.md", "notes.txt")))});
    QDragEnterEvent enterText(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.mainWindow, &enterText);
    QDropEvent dropText(QPointF(at), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.mainWindow, &dropText);
    EXPECT_TRUE(w.boxes.empty());  // the dragging program is not kept waiting on the box
    QApplication::processEvents();
    w.waitForOpening();
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0].text, "Unsupported format");
}

TEST(OpenOnTheWindow, ADroppedNameThatIsNotUtf8OpensThatFileByItsOwnBytes) {
    Window w;
    // A decoy with another picture in it: if byte E9 were turned into U+FFFD, which is EF BF BD in
    // UTF-8, this file would open and no error would show.
    w.put("animated-red-blue.gif", "caf\xEF\xBF\xBD.gif");  // what the name would turn into through text
    const std::string path = w.put("hat.gif", "caf\xE9.gif");
    // This name has no decoy, so losing its E8 byte would lead to a file that does not exist.
    const std::string other = w.put("hat.jpeg", "caf\xE8.jpeg");
    for (const std::string& file : {path, other}) {
        // As a file manager sends it: the name's bytes percent-encoded in a URI list.
        QMimeData data;
        // The raw bytes are encoded, E9 becoming %E9, with the slashes left bare.
        // QUrl::fromLocalFile takes a QString, and the byte would be lost on the way into it.
        data.setData("text/uri-list", "file://" + QByteArray::fromStdString(file).toPercentEncoding("/") + "\r\n");
        const QPoint at(50, 50);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.mainWindow, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.mainWindow, &drop);
        QApplication::processEvents();
        w.waitForOpening();
        EXPECT_TRUE(w.boxes.empty());
        EXPECT_EQ(w.state().dialogs.OpenDialogFileName, file);
    }
    // The title shows the name as text can: the byte that is not UTF-8 as U+FFFD.
    EXPECT_EQ(w.title(), "Kadrix - caf\xEF\xBF\xBD.jpeg (90x112) 6 KB");
}

TEST(OpenOnTheWindow, TheOpenDialogGetsTheFilterAndFolderAndItsChoiceOpens) {
    Window w;
    // Answers the open dialog in advance; the reset further down leaves no choice, which counts as
    // cancelling.
    w.openAnswer = w.put("hat.jpeg", "chosen.jpeg");
    w.mainWindow->action(Component::Open)->trigger();
    w.waitForOpening();
    ASSERT_EQ(w.openRequests.size(), 1u);
    EXPECT_EQ(w.openRequests[0].filter.substr(0, 48), "All accessible (*.bmp, *jpg, *jpeg, *gif, *png)|");
    EXPECT_EQ(w.openRequests[0].initialFolder, w.mainWindow->app().state().ProgramFolder);
    EXPECT_EQ(w.title(), "Kadrix - chosen.jpeg (90x112) 6 KB");
    w.openAnswer.reset();
    w.mainWindow->action(Component::Open)->trigger();  // cancelled: nothing
    // A cancelled request is recorded as well, and it proposes the file opened before.
    EXPECT_EQ(w.openRequests[1].fileName, (w.folder / "chosen.jpeg").string());
    EXPECT_EQ(w.title(), "Kadrix - chosen.jpeg (90x112) 6 KB");
}

TEST(OpenOnTheWindow, ArrowKeysWithAnyModifierStepAndPasteReachesCore) {
    Window w;
    w.put("hat.gif", "a.gif");
    w.put("hat.bmp", "b.bmp");
    // The key follows without a wait for a.gif, so the step has to count from the picture asked
    // for, whether or not it is showing yet.
    w.mainWindow->app().BeginOpenImage((w.folder / "a.gif").string());
    w.key(Qt::Key_Right, Qt::ControlModifier);
    w.waitForOpening();
    EXPECT_EQ(w.title(), "Kadrix - b.bmp (90x112) 30 KB");
    w.key(Qt::Key_Down, Qt::NoModifier, true);  // auto-repeat steps too, and wraps
    w.waitForOpening();
    EXPECT_EQ(w.title(), "Kadrix - a.gif (90x112) 12 KB");
    // Nothing comes before a.gif, so a step back wraps to b.bmp.
    w.key(Qt::Key_Up, Qt::ShiftModifier | Qt::AltModifier);
    w.waitForOpening();
    EXPECT_EQ(w.title(), "Kadrix - b.bmp (90x112) 30 KB");

    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QApplication::clipboard()->setImage(image);
    emit w.mainWindow->menu(Component::OptionsMenu)->aboutToShow();
    ASSERT_TRUE(w.mainWindow->action(Component::PasteFromClipboard)->isEnabled());
    w.mainWindow->action(Component::PasteFromClipboard)->trigger();
    EXPECT_EQ(w.title(), "Kadrix - (30x20) Clipboard");
    EXPECT_EQ(w.mainWindow->app().state().picture.SourceBitmap.at(3, 3), MakePixel(10, 200, 30));
    QApplication::clipboard()->clear();

    w.key(Qt::Key_Left);  // the paste left the folder list alone
    w.waitForOpening();
    EXPECT_EQ(w.title(), "Kadrix - a.gif (90x112) 12 KB");
    EXPECT_TRUE(w.boxes.empty());
}

// Read on the worker thread while the window comes up, then shown.
TEST(OpenOnTheWindow, CommandLinePictureOpensAsTheWindowStarts) {
    // Made by hand because the scratch folder is a member of the window, and the path is needed
    // before the window is built. The process id keeps runs side by side apart, and the upper-case
    // extension has to be accepted too.
    const fs::path copy = fs::temp_directory_path() / ("kadrix-cmdline-" + std::to_string(::getpid()) + ".PNG");
    fs::copy_file(fs::path(KADRIX_TEST_DATA) / "basn2c08.png", copy, fs::copy_options::overwrite_existing);
    // The second argument must be neither opened nor complained about.
    Window w({copy.string(), "ignored.txt"});
    w.waitForOpening();
    EXPECT_EQ(w.title(), "Kadrix - " + copy.filename().string() + " (32x32) 0 KB");
    EXPECT_EQ(w.mainWindow->settingsDialog().scaleEdit()->text(), "100");  // the dialog came after and kept its text
    EXPECT_TRUE(w.boxes.empty());
    fs::remove(copy);
}

}  // namespace
}  // namespace kadrix
