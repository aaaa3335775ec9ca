#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QWheelEvent>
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

// The window with a 2000 x 1500 picture open, saving into a scratch folder.
struct Window : TestWindow {
    ScratchFolder scratch{"qt-output"};
    fs::path folder = scratch.root();
    Window() {
        mainWindow->resize(700, 500);
        QApplication::processEvents();
        AppState& s = state();
        s.picture.SourceBitmap = Picture(2000, 1500, MakePixel(40, 90, 140));
        s.picture.DisplayIsSource = true;
        s.view.ScaledWidth = 2000;
        s.view.ScaledHeight = 1500;
        s.dialogs.LastSaveDir = scratch.dir();
    }
    QString panel1() const { return panel(1); }
};

TEST(ZoomOnTheWindow, PlusAndMinusOnEitherKeyboardAndTheWheelStep) {
    Window w;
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
    for (const Press& p : presses) {
        w.key(p.key, p.modifiers);
        EXPECT_EQ(w.view().ScalePercent, p.percent) << p.key;
    }
    w.wheel(60);
    w.wheel(60);  // two halves make one notch away from the user: out
    EXPECT_EQ(w.view().ScalePercent, 90);
    EXPECT_EQ(w.view().ScaledWidth, 1800);
    w.wheel(-120);
    w.key(Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier);
    EXPECT_EQ(w.view().ScalePercent, 100);
}

TEST(ZoomOnTheWindow, TheWheelZoomsAnywhereOverTheWindowAndSidewaysWithAlt) {
    Window w;
    // Each turn is one notch; with Alt held the X server reports it sideways.
    struct Turn {
        QWidget* over;
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        int percent;
    };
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
    const ClientSize client = w.mainWindow->shell().clientSize();
    w.mainWindow->fitToWindowButton()->click();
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
    const std::string expected = "Saved Photo000.jpg (" +
                                 std::to_string((fs::file_size(w.folder / "Photo000.jpg") + 512) / 1024) + " KB)";
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text().toStdString(), expected);
    EXPECT_EQ(note->accessibleName().toStdString(), expected);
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
    EXPECT_EQ(w.mainWindow->app().state().output.FileCounter, 2);

    w.mainWindow->action(Component::Preview)->trigger();
    ASSERT_EQ(w.modalTitles.size(), 1u);
    EXPECT_TRUE(w.modalTitles[0].starts_with("Preview - 240x320 (")) << w.modalTitles[0];
    // The picture, and below it the title's size and kilobytes, which a window
    // manager may cut from the title.
    const PreviewWindow& preview = w.mainWindow->previewWindow();
    EXPECT_EQ(preview.width(), 240);
    EXPECT_EQ(preview.height(), 320 + preview.sizeLine()->height());
    EXPECT_EQ(preview.sizeLine()->geometry().top(), 320);
    EXPECT_EQ("Preview - " + preview.sizeLine()->text().toStdString(), w.modalTitles[0]);
    EXPECT_EQ(w.mainWindow->previewWindow().toolTip().toStdString(), w.modalTitles[0]);
    const QRgb shown = w.mainWindow->previewWindow().image().pixel(100, 100);  // the picture's colour after JPEG
    EXPECT_NEAR(qRed(shown), 40, 4);
    EXPECT_NEAR(qGreen(shown), 90, 4);
    EXPECT_NEAR(qBlue(shown), 140, 4);

    w.mainWindow->action(Component::RotateLeft)->trigger();
    EXPECT_EQ(w.view().ScaledWidth, 1500);
    EXPECT_EQ(w.panel1(), "Scale: 100%");
    EXPECT_TRUE(w.boxes.empty());
}

}  // namespace
}  // namespace kadrix
