/*
 * Drives zooming, saving, previewing and turning through the main window, starting from a plain
 * picture put straight into the application state instead of being read from a file. Input goes in
 * as keys, wheel turns, clicks and menu actions, and the tests then compare the state, the status
 * panels and the files in the scratch folder. The saving tests look at encoding and writing apart:
 * an encode is held and released by hand through encodes, or runs on a thread, and the file is
 * written only once the result has been handed back.
 */
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QWheelEvent>
#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "output/encode_thread.h"
#include "output/save.h"
#include "qt/test_window.h"
#include "support/scratch_folder.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

// The window with a 2000 x 1500 picture open, saving into a scratch folder.
struct Window : TestWindow {
    ScratchFolder scratch{"qt-output"};
    fs::path folder = scratch.root();
    // The window is resized and the event loop run first, so that the handling of the new size is
    // over before the view is filled in by hand. DisplayIsSource and a scaled size equal to the
    // picture's own describe a picture shown at 100%.
    Window() {
        mainWindow->resize(700, 500);
        QApplication::processEvents();
        AppState& s = state();
        s.picture.SourceBitmap = Picture(2000, 1500, MakePixel(40, 90, 140));
        s.picture.DisplayIsSource = true;
        s.view.ScaledWidth = 2000;
        s.view.ScaledHeight = 1500;
        // Automatic saves go to the last save folder, so this keeps them in the scratch folder,
        // where a test can count them.
        s.dialogs.LastSaveDir = scratch.dir();
    }
    QString panel1() const { return panel(1); }
};

TEST(ZoomOnTheWindow, PlusAndMinusOnEitherKeyboardAndTheWheelStep) {
    Window w;
    // One step is 5 points, so 100 becomes 95.
    w.key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(w.view().ScalePercent, 95);
    EXPECT_EQ(w.panel1(), "Scale 95%");
    EXPECT_EQ(w.view().ScaleFieldText, "95");  // what the Settings dialog shows when it opens
    // The main keyboard's keys, plain and with Ctrl; "=" is plus without Shift.
    struct Press { int key; Qt::KeyboardModifiers modifiers; int percent; } presses[] = {
        {Qt::Key_Minus, Qt::NoModifier, 90},   {Qt::Key_Plus, Qt::ShiftModifier, 95},
        {Qt::Key_Minus, Qt::ControlModifier, 90}, {Qt::Key_Equal, Qt::ControlModifier, 95},
        {Qt::Key_Equal, Qt::NoModifier, 100},
        {Qt::Key_Minus, Qt::NoModifier, 95},
    };
    // Each row starts from the scale the row before it left, so their order matters: from 95 the
    // scale goes 90, 95, 90, 95, 100, 95.
    for (const Press& p : presses) {
        w.key(p.key, p.modifiers);
        EXPECT_EQ(w.view().ScalePercent, p.percent) << p.key;
    }
    // A notch is 120 units. The first half must not zoom by itself, or the scale would end at 85,
    // and it has to be remembered until the second half arrives.
    w.wheel(60);
    w.wheel(60);  // two halves make one notch away from the user: out
    EXPECT_EQ(w.view().ScalePercent, 90);
    // 2000 * 90 / 100 = 1800.
    EXPECT_EQ(w.view().ScaledWidth, 1800);
    // One notch towards the user brings 90 to 95, and the plus key brings 95 to 100.
    w.wheel(-120);
    w.key(Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier);
    EXPECT_EQ(w.view().ScalePercent, 100);
}

TEST(ZoomOnTheWindow, TheWheelZoomsAnywhereOverTheWindowAndSidewaysWithAlt) {
    Window w;
    // Each turn is one notch; with Alt held the X server reports it sideways.
    struct Turn {
        QWidget* over;
        // x is the sideways part of the turn and y the upright part, 120 units a notch.
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        // The scale after this turn, counted on from the turn before, so the rows cannot change
        // places.
        int percent;
    };
    // A positive angle zooms out and a negative one zooms in, on either axis. The last row holds
    // Alt but turns upright, as on a platform that does not swap the axes.
    const Turn turns[] = {
        {w.mainWindow->statusPanel(0), {0, 120}, Qt::NoModifier, 95},
        {w.mainWindow->statusBar(), {0, 120}, Qt::NoModifier, 90},
        {w.mainWindow->fitToWindowButton(), {0, -120}, Qt::NoModifier, 95},
        {w.mainWindow->menuBar(), {0, 120}, Qt::NoModifier, 90},
        {w.mainWindow->view(), {120, 0}, Qt::AltModifier, 85},
        {w.mainWindow->statusPanel(2), {-120, 0}, Qt::AltModifier, 90},
        {w.mainWindow->statusPanel(1), {0, -120}, Qt::AltModifier, 95},
    };
    for (const Turn& t : turns) {
        w.wheelOver(t.over, t.angle, t.modifiers);
        EXPECT_EQ(w.view().ScalePercent, t.percent) << t.over->objectName().toStdString();
        EXPECT_EQ(w.panel1().toStdString(), "Scale " + std::to_string(t.percent) + "%");
    }
}

TEST(ZoomOnTheWindow, TheStatusBarButtonsFitAndReturnToTrueSize) {
    Window w;
    // The room the picture has to fit into. Heights are compared with viewHeight(), because the
    // client height also counts rows below the view.
    const ClientSize client = w.mainWindow->shell().clientSize();
    w.mainWindow->fitToWindowButton()->click();
    // The buttons write the scale with a colon, where the keys and the wheel write it without one.
    EXPECT_EQ(w.panel1().toStdString(), "Scale: " + std::to_string(w.view().ScalePercent) + "%");
    EXPECT_LE(w.view().ScaledWidth, client.width);
    EXPECT_LE(w.view().ScaledHeight, client.viewHeight());
    w.mainWindow->trueSizeButton()->click();
    EXPECT_EQ(w.panel1(), "Scale: 100%");
    EXPECT_EQ(w.view().ScaledWidth, 2000);
}

TEST(OutputOnTheWindow, AutoSaveSaysWhatItWroteAfterTheZoomButtons) {
    Window w;
    QLabel* note = w.mainWindow->passingNote();
    EXPECT_FALSE(note->isVisible());
    w.mainWindow->action(Component::AutoSave)->trigger();
    // Kilobytes are rounded to the nearest: adding 512 first makes 1536 bytes 2 KB and leaves 1535
    // bytes at 1 KB.
    const std::string expected = "Saved Photo000.jpg (" +
                                 std::to_string((fs::file_size(w.folder / "Photo000.jpg") + 512) / 1024) + " KB)";
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text().toStdString(), expected);
    EXPECT_EQ(note->accessibleName().toStdString(), expected);
    // The note has to start beyond the zoom buttons and end within panel 1, so that it hides
    // neither the buttons nor the panel after it.
    EXPECT_GE(note->x(), w.mainWindow->trueSizeButton()->geometry().right());
    EXPECT_LE(note->geometry().right(), w.mainWindow->statusPanel(1)->geometry().right());
}

TEST(OutputOnTheWindow, AutoSaveSaveAsPreviewAndTurnsFromTheMenus) {
    Window w;
    w.mainWindow->action(Component::AutoSave)->trigger();
    EXPECT_TRUE(fs::exists(w.folder / "Photo000.jpg"));
    w.saveAnswer = (w.folder / "chosen.jpg").string();
    w.mainWindow->action(Component::SaveAs)->trigger();
    EXPECT_TRUE(fs::exists(w.folder / "chosen.jpg"));
    // Both kinds of save move the counter on, the automatic one to 1 and the one under a chosen
    // name to 2.
    EXPECT_EQ(w.mainWindow->app().state().output.FileCounter, 2);

    w.mainWindow->action(Component::Preview)->trigger();
    ASSERT_EQ(w.modalTitles.size(), 1u);
    // Only the start is compared, because the kilobytes after the bracket depend on the encoder.
    EXPECT_TRUE(w.modalTitles[0].starts_with("Preview - 240x320 (")) << w.modalTitles[0];
    // The picture, and below it the title's size and kilobytes, which a window
    // manager may cut from the title.
    const PreviewWindow& preview = w.mainWindow->previewWindow();
    EXPECT_EQ(preview.width(), 240);
    // The line adds its height to the window, so the picture keeps its full 320 rows.
    EXPECT_EQ(preview.height(), 320 + preview.sizeLine()->height());
    EXPECT_EQ(preview.sizeLine()->geometry().top(), 320);
    EXPECT_EQ("Preview - " + preview.sizeLine()->text().toStdString(), w.modalTitles[0]);
    EXPECT_EQ(w.mainWindow->previewWindow().toolTip().toStdString(), w.modalTitles[0]);
    const QRgb shown = w.mainWindow->previewWindow().image().pixel(100, 100);  // the picture's colour after JPEG
    // JPEG is lossy, so each channel may differ by up to 4 from the colour the picture was filled
    // with.
    EXPECT_NEAR(qRed(shown), 40, 4);
    EXPECT_NEAR(qGreen(shown), 90, 4);
    EXPECT_NEAR(qBlue(shown), 140, 4);

    w.mainWindow->action(Component::RotateLeft)->trigger();
    // A quarter turn swaps the sides, so the new width is the old height.
    EXPECT_EQ(w.view().ScaledWidth, 1500);
    EXPECT_EQ(w.panel1(), "Scale: 100%");
    EXPECT_TRUE(w.boxes.empty());
}

// A save under the size limit, its encode held on its way: the window shows
// the note and the busy pointer and keeps taking commands. Escape cancels it,
// and nothing is written; a Size entry does too; let finish, it is written and
// said as before.
TEST(SavingOnTheWindow, ASaveUnderWayShowsItsNoteAndEscapeOrACommandCancelsIt) {
    Window w;
    w.state().output.SizeLimit = {true, 50};
    // From here an encode waits until finishNext() is called, which leaves time to look at the
    // window and to cancel.
    w.encodes.hold = true;
    QLabel* note = w.mainWindow->passingNote();
    // Qt returns null when no override cursor is set, so that is ruled out before the shape is
    // read.
    const auto busyPointer = [] {
        const QCursor* cursor = QApplication::overrideCursor();
        return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
    };
    // Both cases run on the same window, so each has to leave no note, pointer, file or count
    // behind for the next.
    struct Case { const char* what; std::function<void()> cancel; } cases[] = {
        {"Escape", [&] { w.key(Qt::Key_Escape); }},
        {"a Size entry", [&] { w.mainWindow->action(Component::Size176x220)->trigger(); }},
    };
    for (const Case& c : cases) {
        w.mainWindow->action(Component::AutoSave)->trigger();
        ASSERT_EQ(w.encodes.heldCount(), 1u) << c.what;
        EXPECT_TRUE(note->isVisible()) << c.what;
        EXPECT_EQ(note->text(), "Fitting into 50 KB...") << c.what;
        EXPECT_EQ(note->accessibleName(), "Fitting into 50 KB...") << c.what;
        EXPECT_TRUE(busyPointer()) << c.what;
        // A menu opening leaves it running.
        emit w.mainWindow->menu(Component::FileMenu)->aboutToShow();
        EXPECT_FALSE(w.encodes.heldStopped()) << c.what;

        c.cancel();
        // Cancelling only tells the encode to stop. It is still held here, so the note and the
        // pointer have to go without waiting for its end.
        EXPECT_TRUE(w.encodes.heldStopped()) << c.what;
        EXPECT_FALSE(note->isVisible()) << c.what;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
        // The stopped encode reports only now, and its late result has to be dropped: no file, and
        // no step of the counter.
        w.encodes.finishNext();
        EXPECT_EQ(w.scratch.entries(), 0u) << c.what;
        EXPECT_EQ(w.state().output.FileCounter, 0) << c.what;
    }

    // The cancelled saves used up no number, so this one is still Photo000.jpg.
    w.mainWindow->action(Component::AutoSave)->trigger();
    w.encodes.finishNext();
    // Asserted rather than expected, because file_size throws when the file is missing.
    ASSERT_TRUE(fs::exists(w.folder / "Photo000.jpg"));
    EXPECT_EQ(note->text().toStdString(), SavedNoteText("Photo000.jpg", fs::file_size(w.folder / "Photo000.jpg")));
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w.state().output.FileCounter, 1);
    EXPECT_TRUE(w.boxes.empty());
}

// The window's own encode thread: the save's result comes back through the
// event loop, and the file is written and said there.
TEST(SavingOnTheWindow, TheEncodeThreadHandsTheSaveBackThroughTheEventLoop) {
    Window w;
    w.state().output.SizeLimit = {true, 50};
    // Declared after the window, so it is destroyed first, while the shell it was given still
    // exists.
    EncodeThread thread(w.mainWindow->shell());
    OutputEncoder& encoder = w.mainWindow->app().encoder();
    encoder.useWorker(thread);
    w.mainWindow->action(Component::AutoSave)->trigger();
    const QDeadlineTimer deadline(60000);
    QTimer wake;
    // WaitForMoreEvents sleeps until something arrives. The timer wakes the loop every second, so
    // the deadline is noticed even if the encode never reports.
    wake.start(1000);
    while (encoder.running() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_FALSE(encoder.running()) << "the encode never came back";
    ASSERT_TRUE(fs::exists(w.folder / "Photo000.jpg"));
    EXPECT_EQ(w.mainWindow->passingNote()->text().toStdString(),
              SavedNoteText("Photo000.jpg", fs::file_size(w.folder / "Photo000.jpg")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The thread ends with this scope, before the window does, so the encoder goes back to the
    // worker that lives as long as the window.
    encoder.useWorker(w.encodes);
}

}  // namespace
}  // namespace kadrix
