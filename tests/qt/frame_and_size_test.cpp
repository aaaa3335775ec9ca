/*
 * Works the main window as a user would, with mouse events and menu actions, and checks the frame,
 * the Size menu's marks and the two dialogs that take typed sizes and places. Every test builds
 * its own TestWindow, which also records the message boxes and the titles of modal dialogs. A
 * dialog blocks the action that opens it, so a test first sets driveDialog, then triggers the
 * action; the function runs while the dialog is open, and the results are checked once trigger()
 * returns.
 */
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "output/frame_position_dialog.h"
#include "qt/test_window.h"

namespace kadrix {
namespace {

using Window = TestWindow;

TEST(FrameOnTheWindow, ARealDragMovesTheFrameAndThePaintFollows) {
    Window w;
    // The frame moves by the pointer's path and not to the pointer: from 0 0 by (160 - 100, 130 -
    // 100) to 60 30. The press has to lie inside the frame, clear of its handles.
    w.drag({100, 100}, {160, 130});
    EXPECT_EQ(w.view().FrameLeft, 60);
    EXPECT_EQ(w.view().FrameTop, 30);
    EXPECT_EQ(w.mainWindow->statusPanel(2)->text(), "60 30");
    const QImage shot = w.mainWindow->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The frame's corner is now at (60, 30), and the old corner at (0, 0) must show the background
    // again.
    EXPECT_EQ(shot.pixel(60, 30), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(0, 0), w.mainWindow->view()->palette().color(QPalette::Button).rgb());

    w.drag({100, 100}, {130, 130}, Qt::ControlModifier);  // a modifier pauses the drag
    EXPECT_EQ(w.view().FrameLeft, 60);
    EXPECT_EQ(w.mainWindow->statusPanel(2)->text(), "60 30");
}

TEST(FrameOnTheWindow, PointerShowsWhatAPressWouldStart) {
    Window w;
    // No button is held, so these moves only hover. With the frame 240 x 320 at 0 0, the points
    // are inside it, at the middle of its right edge, at the middle of its bottom edge, and
    // outside.
    w.mouse(QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w.mainWindow->view()->cursor().shape(), Qt::SizeAllCursor);
    w.mouse(QEvent::MouseMove, {240, 160}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w.mainWindow->view()->cursor().shape(), Qt::SizeHorCursor);
    w.mouse(QEvent::MouseMove, {120, 320}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w.mainWindow->view()->cursor().shape(), Qt::SizeVerCursor);
    w.mouse(QEvent::MouseMove, {400, 100}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w.mainWindow->view()->cursor().shape(), Qt::ArrowCursor);
}

TEST(SizeMenuOnTheWindow, EntriesMoveTheCheckMarkOnlyWhenTheySucceed) {
    Window w;
    w.mainWindow->action(Component::Size128x128)->trigger();
    EXPECT_TRUE(w.mainWindow->action(Component::Size128x128)->isChecked());
    EXPECT_FALSE(w.mainWindow->action(Component::Size240x320)->isChecked());
    EXPECT_EQ(w.mainWindow->statusPanel(0)->text(), "Current size 128 x 128");

    w.mainWindow->action(Component::ImageSize)->trigger();  // no picture: nothing, not even the check mark
    EXPECT_FALSE(w.mainWindow->action(Component::ImageSize)->isChecked());
    EXPECT_TRUE(w.mainWindow->action(Component::Size128x128)->isChecked());

    w.mainWindow->action(Component::RotateFrame)->trigger();  // rotate frame keeps the mark
    EXPECT_TRUE(w.mainWindow->action(Component::Size128x128)->isChecked());

    w.mainWindow->action(Component::Size128x128)->trigger();  // a second click does not take the mark away
    EXPECT_TRUE(w.mainWindow->action(Component::Size128x128)->isChecked());
    // Goes through the whole list, so that a mark left behind on an entry used earlier would show.
    for (Component c : kSizeEntries)
        EXPECT_EQ(w.mainWindow->action(c)->isChecked(), c == Component::Size128x128) << InfoOf(c).name;
}

TEST(SetSizeDialogOnTheWindow, LaidOutWithItsFieldsFilledOnce) {
    Window w;
    SetSizeDialog& d = w.mainWindow->setSizeDialog();
    EXPECT_EQ(d.windowTitle(), "Set size");
    EXPECT_EQ(d.size(), QSize(232, 83));
    EXPECT_EQ(d.widthEdit()->text(), "640");
    EXPECT_EQ(d.heightEdit()->text(), "480");
    EXPECT_EQ(d.widthEdit()->geometry(), QRect(64, 16, 65, 21));
    EXPECT_EQ(d.okButton()->geometry(), QRect(144, 15, 75, 23));
    EXPECT_EQ(d.cancelButton()->text(), "Cancel");
    // Tab order: OK, Cancel, width, height.
    auto nextTabStop = [](QWidget* widget) {
        // The focus chain also holds widgets that Tab skips, such as labels, so it is followed to
        // the next one that takes Tab. The chain is a ring, which is why the height field leads
        // back to OK.
        do widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus));
        return widget;
    };
    EXPECT_EQ(nextTabStop(d.okButton()), d.cancelButton());
    EXPECT_EQ(nextTabStop(d.cancelButton()), d.widthEdit());
    EXPECT_EQ(nextTabStop(d.widthEdit()), d.heightEdit());
    EXPECT_EQ(nextTabStop(d.heightEdit()), d.okButton());
    const auto labels = d.findChildren<QLabel*>();
    // Checked first, since the loop below would pass with no labels at all.
    ASSERT_EQ(labels.size(), 2);
    // A buddy ties a label to its field; Qt uses it for the label's shortcut key and for the name
    // a screen reader gives the field.
    for (QLabel* l : labels) EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString();
}

TEST(SetSizeDialogOnTheWindow, OkAcceptsRefusesZeroAndCancelChangesNothing) {
    Window w;
    SetSizeDialog& d = w.mainWindow->setSizeDialog();
    // One run presses OK twice: 0 x 150 is refused, then 100 x 150 is taken. The height is typed
    // once and has to survive the refusal.
    w.driveDialog = [&](QDialog&) {
        d.widthEdit()->setText("0");
        d.heightEdit()->setText("150");
        d.okButton()->click();  // refused: the message, and the dialog stays open
        EXPECT_TRUE(d.isVisible());
        d.widthEdit()->setText("100");
        d.okButton()->click();
    };
    w.mainWindow->action(Component::OtherSize)->trigger();
    // A single box shows that the second OK went through without a message.
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0].text, "Width and height must be larger then 0");
    EXPECT_EQ(w.boxes[0].owner, BoxOwner::ActiveDialog);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(w.mainWindow->statusPanel(0)->text(), "Current size 100 x 150");
    EXPECT_TRUE(w.mainWindow->action(Component::OtherSize)->isChecked());
    // The offset counts from the main window's outer corner, its title bar included.
    EXPECT_EQ(d.pos(), w.mainWindow->frameGeometry().topLeft() + QPoint(120, 100));

    w.driveDialog = [&](QDialog&) {
        d.widthEdit()->setText("letters");
        d.cancelButton()->click();
    };
    w.mainWindow->action(Component::OtherSize)->trigger();
    EXPECT_EQ(w.mainWindow->statusPanel(0)->text(), "Current size 100 x 150");
    EXPECT_EQ(d.widthEdit()->text(), "letters");  // the text stays as typed

    // The same dialog object serves all three openings, so its fields still hold "letters" and
    // "150"; with 640 for the unreadable width, the size becomes 640 x 150.
    w.driveDialog = [&](QDialog&) { d.okButton()->click(); };  // letters read as 640
    w.mainWindow->action(Component::OtherSize)->trigger();
    EXPECT_EQ(w.mainWindow->statusPanel(0)->text(), "Current size 640 x 150");
}

TEST(FramePositionOnTheWindow, TheTypedPlaceIsTakenAndTheFieldsAreReadByTheirLabels) {
    Window w;
    w.mainWindow->app().BeginOpenImage(std::string(KADRIX_TEST_DATA) + "/hat.bmp");  // 90 x 112
    // Makes the frame square, which the height expected below relies on.
    w.mainWindow->action(Component::Size128x128)->trigger();
    std::vector<std::string> names;
    QString height;
    w.driveDialog = [&](QDialog& d) {
        auto* dialog = dynamic_cast<FramePositionDialog*>(&d);
        // Leaves only this function, not the test; the checks after trigger() still run.
        ASSERT_NE(dialog, nullptr);
        for (QWidget* field : {static_cast<QWidget*>(dialog->leftBox()), static_cast<QWidget*>(dialog->topBox()),
                               static_cast<QWidget*>(dialog->widthBox())})
            names.push_back(field->accessibleName().toStdString());
        // setValue clamps to the spin box's own range, so this refusal also shows that the box
        // accepts more than 90 and that the picture's limit is applied on OK.
        dialog->widthBox()->setValue(200);  // wider than the picture: refused, the dialog stays
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        EXPECT_TRUE(d.isVisible());
        dialog->leftBox()->setValue(10);
        dialog->topBox()->setValue(20);
        dialog->widthBox()->setValue(60);
        // Read before OK, while the dialog is known to exist. The height follows the width in the
        // frame's proportions: 128 x 128 is square, so 60 gives 60.
        height = dialog->heightText()->text();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };
    w.mainWindow->action(Component::FramePosition)->trigger();
    EXPECT_EQ(w.modalTitles, std::vector<std::string>{"Frame position"});
    EXPECT_EQ(names, (std::vector<std::string>{"Left", "Top", "Width"}));
    EXPECT_EQ(height, "60 px");
    // Only the first OK raised a box; the values 10, 20 and 60 passed.
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0].text, "Width must be from 1 to 90.");
    EXPECT_EQ(w.view().FrameLeft, 10);
    EXPECT_EQ(w.view().FrameTop, 20);
    EXPECT_EQ(w.view().FrameWidth, 60);
    EXPECT_EQ(w.panel(2).toStdString(), "10 20");
}

}  // namespace
}  // namespace kadrix
