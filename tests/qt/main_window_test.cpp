/*
 * Checks the main window as a whole: its start-up size and texts, the menus with their names and
 * keys, the layout of the status bar, the painted pixels, and a few actions from start to end.
 * Most tests build a fresh TestWindow, act through the window's own actions or signals and compare
 * widgets, grabbed images or the recorded boxes and opened pages. The clipboard is shared by the
 * whole process, so the test that uses it clears it before and after. Where a change may take
 * effect only through the event loop, processEvents() runs before the check.
 */
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "qt/test_window.h"
#include "view/present.h"
#include "base/paths.h"
#include "view/frame_drawing.h"

namespace kadrix {
namespace {

using Window = TestWindow;

// Converts by pointer and length, so the caption needs no null at its end.
QString Caption(Component c) { return QString::fromUtf8(InfoOf(c).caption.data(), qsizetype(InfoOf(c).caption.size())); }

TEST(MainWindow, StartsWithCaptionStatusTextsAndTheCheckedSize) {
    Window w;
    EXPECT_EQ(w.mainWindow->windowTitle(), "Kadrix");
    EXPECT_EQ(w.mainWindow->statusPanel(0)->text(), "Current size 240 x 320");
    EXPECT_EQ(w.mainWindow->statusPanel(1)->text(), "Scale 100%");
    EXPECT_EQ(w.mainWindow->statusPanel(2)->text(), "0 0");
    EXPECT_EQ(w.mainWindow->statusPanel(0)->width(), 150);
    EXPECT_EQ(w.mainWindow->statusPanel(2)->width(), 50);
    EXPECT_TRUE(w.mainWindow->action(Component::Size240x320)->isChecked());
    EXPECT_FALSE(w.mainWindow->action(Component::Size128x128)->isChecked());
    EXPECT_TRUE(w.boxes.empty());
    // Without settings the window is 700 x 500 at the top-left, frame included:
    // the offscreen platform frames windows once they show, as a window manager does.
    EXPECT_EQ(w.mainWindow->frameGeometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(w.mainWindow->frameGeometry().size(), QSize(700, 500));
    // The outer size is exactly 700, so the inside must be narrower by the frame's borders; equal
    // widths would mean that no frame was counted.
    EXPECT_LT(w.mainWindow->size().width(), 700);
}

// Uses MainWindow directly, because the size has to be set between construction and show().
TEST(MainWindow, ASizeGivenBeforeTheWindowShowsStands) {
    // Framing re-applies only the program's own start-up size, not one set since.
    MainWindow window({}, SettingsPlace{}, {});
    window.resize(900, 600);
    window.show();
    // Lets the window system's events arrive, so a late framing step that put the start-up size
    // back would be caught.
    QApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(900, 600));
}

TEST(MainWindow, TheFirstViewAreaIsMeasuredAtTheDesignSize) {
    // Before the stored placement, the window has the design's outer size of
    // 623 x 480; no window manager frames it here.
    Window w;
    // The menu bar's height depends on style and font, so it is asked for and not written as a
    // number.
    const int menu = w.mainWindow->menuBar()->sizeHint().height();
    // By now the window is 700 x 500 outside, yet the view state still holds what was measured at
    // 623 x 480: a width of 622.
    EXPECT_EQ(w.view().ScaledWidth, 623 - 1);
    EXPECT_EQ(w.view().ScaledHeight, 480 - menu - 20);
}

TEST(MainWindow, ScreenReadersReadTheStatusPanelsTexts) {
    Window w;
    // Moves the frame first, so the third panel's name must follow a changed text and not just the
    // one set at start.
    w.drag({100, 100}, {130, 110});
    const char* texts[3] = {"Current size 240 x 320", "Scale 100%", "30 10"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(w.mainWindow->statusPanel(i));
        // Without an accessible interface the next lines would follow a null pointer.
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->text(QAccessible::Name), texts[i]) << i;
        EXPECT_EQ(panel->text(QAccessible::Description), QString("Status panel %1").arg(i));
    }
    EXPECT_FALSE(w.mainWindow->windowIcon().isNull());
}

TEST(MainWindow, MenuHoldsEveryEntryWithItsNameAndCaption) {
    Window w;
    const QList<QAction*> titles = w.mainWindow->menuBar()->actions();
    ASSERT_EQ(titles.size(), 4);
    EXPECT_EQ(titles[0]->text(), "File");
    EXPECT_EQ(titles[1]->text(), "Size");
    EXPECT_EQ(titles[2]->text(), "Options");
    EXPECT_EQ(titles[3]->text(), "Help");
    for (const ComponentInfo& info : kComponents) {
        // The table also lists components outside the menus; an empty caption tells them apart,
        // and a caption of "-" stands for a separator.
        if (info.caption.empty()) continue;  // not a menu entry
        QAction* a = w.mainWindow->action(info.id);
        // Stops the test here, since the lines below use the pointer.
        ASSERT_NE(a, nullptr) << info.name;
        EXPECT_EQ(a->objectName().toStdString(), info.name);
        if (info.caption == "-")
            EXPECT_TRUE(a->isSeparator()) << info.name;
        else
            EXPECT_EQ(a->text(), Caption(info.id)) << info.name;
    }
    // The File menu's entries in order, separators included.
    const QList<QAction*> file = w.mainWindow->menu(Component::FileMenu)->actions();
    ASSERT_EQ(file.size(), 11);
    EXPECT_EQ(file[0]->objectName(), "Open");
    EXPECT_EQ(file[1]->objectName(), "OpenRecentMenu");
    EXPECT_EQ(file[10]->objectName(), "Exit");
    EXPECT_EQ(w.mainWindow->menu(Component::RotateImage)->actions().size(), 2);
    // Open Recent: ten places for files, then "Clear List" below them.
    const QList<QAction*> recent = w.mainWindow->menu(Component::OpenRecentMenu)->actions();
    // Ten places, one separator and the clearing entry make 12. QMenu::actions() returns invisible
    // actions too, so a hidden place would still be counted.
    ASSERT_EQ(recent.size(), 12);
    EXPECT_EQ(recent[0]->objectName(), "RecentFile1");
    EXPECT_EQ(recent[9]->objectName(), "RecentFile10");
    EXPECT_TRUE(recent[10]->isSeparator());
    EXPECT_EQ(recent[11]->text(), "Clear List");
    const QList<QAction*> size = w.mainWindow->menu(Component::SizeMenu)->actions();
    EXPECT_EQ(size.back()->text(), "More sizes...");
}

TEST(MainWindow, EntriesCarryTheDesktopsKeysAndTheMenusShowThem) {
    Window w;
    const std::pair<Component, const char*> keys[] = {
        {Component::Open, "Ctrl+O"},   {Component::AutoSave, "Ctrl+E"},           {Component::SaveAs, "Ctrl+S"},
        {Component::Preview, "Ctrl+Shift+P"}, {Component::Exit, "Ctrl+Q"},       {Component::PasteFromClipboard, "Ctrl+V"},
        {Component::ViewHelp, "F1"},   {Component::NextFile, ""},                 {Component::PreviousFile, ""},
    };
    // An empty text in the table means the entry must have no key. toString() gives the portable
    // form, such as "Ctrl+O", on any desktop.
    for (const auto& [item, text] : keys)
        EXPECT_EQ(w.mainWindow->action(item)->shortcut().toString().toStdString(), text) << InfoOf(item).name;
    // No two entries share a key.
    std::set<QString> taken;
    for (const ComponentInfo& info : kComponents) {
        if (info.caption.empty()) continue;  // not a menu entry
        const QString shortcut = w.mainWindow->action(info.id)->shortcut().toString();
        // Entries without a key all give the same empty text, which would count as a clash.
        if (!shortcut.isEmpty()) {
            // insert() reports false in second when the key is already in the set, and the message
            // names the later of the two entries.
            EXPECT_TRUE(taken.insert(shortcut).second) << info.name;
        }
    }
}

TEST(MainWindow, ZoomButtonsSitInTheStatusBarAndPanelOneFollowsTheWidth) {
    Window w;
    // Tries the start-up size, a larger one and a smaller one in the same window, so the layout
    // has to shrink again as well as grow.
    for (QSize size : {QSize(700, 500), QSize(900, 620), QSize(420, 300)}) {
        w.mainWindow->resize(size);
        QApplication::processEvents();
        const int clientWidth = w.mainWindow->view()->width();
        // Panel one takes up the change in width: a view 700 wide gives it 472, one 420 wide gives
        // it 192.
        EXPECT_EQ(w.mainWindow->statusPanel(1)->width(), clientWidth - 228);
        for (QToolButton* b : {w.mainWindow->fitToWindowButton(), w.mainWindow->trueSizeButton()}) {
            EXPECT_EQ(b->parentWidget(), w.mainWindow->statusBar());
            EXPECT_EQ(b->size(), QSize(16, 16));
            EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
        }
        // The buttons keep their places at each width. The first covers columns 220 to 235, which
        // leaves four free before the second at 240.
        EXPECT_EQ(w.mainWindow->fitToWindowButton()->pos(), QPoint(220, 2));
        EXPECT_EQ(w.mainWindow->trueSizeButton()->pos(), QPoint(240, 2));
    }
    EXPECT_EQ(w.mainWindow->fitToWindowButton()->toolTip(), "Adjust size");
    EXPECT_EQ(w.mainWindow->trueSizeButton()->toolTip(), "True size");
}

TEST(MainWindow, PaintsTheFramePixelExactOverTheBackground) {
    Window w;
    // Converted to RGB32 so that pixel() gives opaque values that compare directly with qRgb().
    const QImage shot = w.mainWindow->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    const QRgb face = w.mainWindow->view()->palette().color(QPalette::Button).rgb();
    EXPECT_EQ(shot.pixel(0, 0), blue);     // corner
    EXPECT_EQ(shot.pixel(4, 0), blue);
    // Columns 5 and 9 are white with blue at 4 and 10, which pins both ends of the dash; an
    // outline shifted by one pixel fails here.
    EXPECT_EQ(shot.pixel(5, 0), white);    // first dash at 5..9
    EXPECT_EQ(shot.pixel(9, 0), white);
    EXPECT_EQ(shot.pixel(10, 0), blue);
    // The right edge is drawn at left + width, 0 + 240, so a frame 240 wide spans 241 columns.
    EXPECT_EQ(shot.pixel(240, 0), blue);   // far corner
    // The handle is 9 x 9 pixels around the middle of the bottom edge (120, 320), four pixels to
    // each side; row 325 is the first one below it.
    EXPECT_EQ(shot.pixel(116, 316), blue); // height handle: rows 316..324, columns 116..124
    EXPECT_EQ(shot.pixel(120, 316), white);
    EXPECT_EQ(shot.pixel(124, 324), blue);
    EXPECT_EQ(shot.pixel(120, 325), face);
    EXPECT_EQ(shot.pixel(50, 50), face);   // inside the frame: background
    EXPECT_EQ(shot.pixel(300, 100), face);
}

TEST(MainWindow, TheEmptyViewSaysHowToOpenAPictureUntilOneIsShown) {
    Window w;
    const QRgb face = w.mainWindow->view()->palette().color(QPalette::Button).rgb();
    // Counts the pixels unlike the background in a box of 200 x 20 at the view's centre. Any such
    // pixel counts, so the test does not depend on the font.
    const auto markedInTheMiddle = [&] {
        const QImage shot = w.mainWindow->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int marked = 0;
        for (int y = shot.height() / 2 - 10; y < shot.height() / 2 + 10; ++y)
            for (int x = shot.width() / 2 - 100; x < shot.width() / 2 + 100; ++x) marked += shot.pixel(x, y) != face;
        return marked;
    };
    EXPECT_EQ(EmptyViewHint(w.state().picture), "Open a picture: File > Open, drop one here, or paste");
    EXPECT_GT(markedInTheMiddle(), 0);
    w.mainWindow->app().BeginOpenImage(std::string(KADRIX_TEST_DATA) + "/hat.bmp");  // 90 x 112, at the top left
    // The picture is too small to reach the middle, so a count of 0 means that the hint is gone
    // and not that the picture covers it.
    EXPECT_EQ(markedInTheMiddle(), 0);
}

TEST(MainWindow, MenuOpeningEnablesEntriesFromTheState) {
    Window w;
    // The clipboard may hold something from an earlier test or the desktop; the paste entry is
    // disabled only when no picture is there.
    QApplication::clipboard()->clear();
    // Emitting the signal runs what opening the menu runs, without a popup that would wait for
    // input.
    emit w.mainWindow->menu(Component::OptionsMenu)->aboutToShow();
    EXPECT_FALSE(w.mainWindow->action(Component::RotateImage)->isEnabled());
    EXPECT_FALSE(w.mainWindow->action(Component::PasteFromClipboard)->isEnabled());
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QApplication::clipboard()->setImage(image);
    // Sent again, because the entries are worked out when the menu opens and the clipboard has
    // changed since.
    emit w.mainWindow->menu(Component::OptionsMenu)->aboutToShow();
    EXPECT_TRUE(w.mainWindow->action(Component::PasteFromClipboard)->isEnabled());
    QApplication::clipboard()->clear();

    // Changes the state directly, past the window, so only the signal that follows can bring the
    // entry up to date.
    w.mainWindow->app().state().output.AutoSaveEnabled = false;
    emit w.mainWindow->menu(Component::FileMenu)->aboutToShow();
    EXPECT_FALSE(w.mainWindow->action(Component::AutoSave)->isEnabled());
}

TEST(MainWindow, HelpOpensThePageBuiltBesideTheProgram) {
    Window w;
    w.mainWindow->action(Component::ViewHelp)->trigger();
    ASSERT_EQ(w.opened.size(), 1u);
    // The names are joined as they are, so ProgramFolder() has to end in a separator.
    EXPECT_EQ(w.opened[0], ProgramFolder() + "help.htm");
    // Fails when the build has not put the help page beside the program, even though the right
    // path was opened.
    EXPECT_TRUE(std::filesystem::exists(w.opened[0]));
}

TEST(MainWindow, CommandLineWithAnUnsupportedExtensionShowsItsBox) {
    Window w({"/tmp/notes.txt", "/tmp/ignored.jpg"});
    // Files from the command line are opened after the window is built, so the box may not be
    // there yet.
    w.waitForOpening();
    // One box for two arguments: the second file raises none, and the plain title below shows that
    // it was not opened either.
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0].text, "Unsupported format");
    EXPECT_EQ(w.boxes[0].owner, BoxOwner::None);
    EXPECT_EQ(w.mainWindow->windowTitle(), "Kadrix");
}

TEST(MainWindow, ExitClosesTheWindow) {
    Window w;
    w.mainWindow->action(Component::Exit)->trigger();
    // Lets a close that was only queued take place before the window is checked.
    QApplication::processEvents();
    EXPECT_FALSE(w.mainWindow->isVisible());
}

}  // namespace
}  // namespace kadrix
