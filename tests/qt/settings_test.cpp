/*
 * Opens the Settings and Size limit dialogs from the menus and checks which controls act at once,
 * which wait for OK, and what reaches the settings file. A modal dialog holds up the caller until
 * it closes, so the tests set driveDialog beforehand; it runs while the dialog is open, and the
 * results are read after trigger() returns. The settings dialog is one object that lives on
 * between openings, so what was typed could linger in it. Settings go into a window as file text
 * and are read back from disk once it has closed.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "output/size_limit_dialog.h"
#include "qt/test_window.h"

namespace kadrix {
namespace {

// Binary mode keeps the line ends as they are on disk, which the comparisons with \r\n rely on. A
// file that cannot be opened gives an empty string.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The inherited constructors take the command line and the text of the settings file, which lets a
// test start a second run from what the first one wrote.
struct Window : TestWindow {
    using TestWindow::TestWindow;
    SettingsDialog& settings() { return mainWindow->settingsDialog(); }
    // Opens the 90 x 112 sample without a dialog. The settings dialog does not open before there
    // is a picture, so tests that need it call this first.
    void openPicture() {
        mainWindow->app().BeginOpenImage(std::string(KADRIX_TEST_DATA) + "/hat.bmp");
        QApplication::processEvents();
    }
};

TEST(SettingsOnTheWindow, FirstlyABoxThenTheDialogBesideTheWindow) {
    Window w;
    // With no picture open, a box takes the place of the dialog, and modalTitles stays empty.
    w.mainWindow->action(Component::Settings)->trigger();
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0].text, "Firstly open an image");
    EXPECT_EQ(w.boxes[0].caption, "Settings");
    EXPECT_EQ(w.boxes[0].icon, BoxIcon::Information);
    EXPECT_TRUE(w.modalTitles.empty());

    w.openPicture();
    QPoint at;
    w.driveDialog = [&](QDialog& d) { at = d.pos(); };
    w.mainWindow->action(Component::Settings)->trigger();
    EXPECT_EQ(w.modalTitles, std::vector<std::string>{"Settings"});
    // Counted from the corner of the frame, title bar included, and not from the window's content.
    EXPECT_EQ(at, w.mainWindow->frameGeometry().topLeft() + QPoint(150, 50));
    SettingsDialog& d = w.settings();
    EXPECT_EQ(d.size(), QSize(201, 385));  // with the Photos group's two boxes below AutoSave
    EXPECT_EQ(d.scaleEdit()->text(), "100");
    EXPECT_EQ(d.stepEdit()->text(), "5");
    // The field shows a tenth of the JPEG quality in the state, so 7 here is 70 there.
    EXPECT_EQ(d.qualityEdit()->text(), "7");
    EXPECT_EQ(d.nameEdit()->text(), "Photo");
    EXPECT_EQ(d.nameEdit()->geometry(), QRect(48, 40, 121, 21));
    EXPECT_EQ(d.okButton()->geometry(), QRect(40, 356, 75, 23));
    // Qt lets Enter press a default or auto-default button, so OK must be neither: Enter in a
    // field would otherwise apply the dialog.
    EXPECT_FALSE(d.okButton()->isDefault() || d.okButton()->autoDefault() || d.cancelButton()->autoDefault());
    EXPECT_EQ(d.check(kUprightSetting.key)->text(), "Turn photos upright");
    EXPECT_EQ(d.autoSaveCheck()->text(), "Enable AutoSave");
    // The ranges in the labels are the ones OK applies.
    EXPECT_EQ(d.findChild<QLabel*>("ScaleLabel")->text(), "Current scale (0 - 100%)");
    EXPECT_EQ(d.findChild<QLabel*>("StepLabel")->text(), "Scaling step (1 - 20%)");
    EXPECT_EQ(d.findChild<QLabel*>("QualityLabel")->text(), "Quality (1 - 10)");
    EXPECT_TRUE(d.check(kUprightSetting.key)->isChecked());

    // The box acts at once, as "Enable AutoSave" does.
    w.driveDialog = [&](QDialog&) {
        // The box starts checked, so one click turns it off. Cancel straight after it shows that
        // the change did not wait for OK.
        d.check(kUprightSetting.key)->click();
        d.cancelButton()->click();
    };
    w.mainWindow->action(Component::Settings)->trigger();
    EXPECT_FALSE(w.mainWindow->app().state().reading.Upright);
}

TEST(SettingsOnTheWindow, TheScaleFieldShowsTheScaleInForceWhenTheDialogOpens) {
    Window w;
    w.openPicture();
    // Changes the scale from 100 to 95 outside the dialog, so a field filled only once would show
    // the wrong number.
    w.key(Qt::Key_Minus, Qt::KeypadModifier);
    QString shown;
    w.driveDialog = [&](QDialog&) {
        shown = w.settings().scaleEdit()->text();
        w.settings().scaleEdit()->setText("37");  // typed, then cancelled
        w.settings().cancelButton()->click();
    };
    w.mainWindow->action(Component::Settings)->trigger();
    EXPECT_EQ(shown, "95");
    // The second opening shows whether the typed 37 was forgotten: the field has to be filled from
    // the scale in force each time.
    w.mainWindow->action(Component::Settings)->trigger();
    EXPECT_EQ(shown, "95");
}

TEST(SettingsOnTheWindow, EscCancelsWhereverTheFocusIs) {
    Window w;
    w.openPicture();
    // Pointers to the accessors let one body serve the three fields. The focused field gets the
    // key before the dialog does, so each has to let Escape through.
    for (const auto field : {&SettingsDialog::scaleEdit, &SettingsDialog::qualityEdit, &SettingsDialog::nameEdit}) {
        bool open = false;
        w.driveDialog = [&](QDialog& d) {
            QLineEdit* edit = (w.settings().*field)();
            edit->setFocus();
            // If the entry were applied, the quality field's 3 would turn the state's 70 into 30.
            edit->setText("3");
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(edit, &escape);
            // Read inside the driver, because the key itself has to close the dialog, not the end
            // of the driver.
            open = d.isVisible();
        };
        w.mainWindow->action(Component::Settings)->trigger();
        EXPECT_FALSE(open);
        EXPECT_EQ(w.settings().result(), QDialog::Rejected);
        EXPECT_EQ(w.state().output.JpegQuality, 70);  // nothing applied
    }
}

TEST(SettingsOnTheWindow, OkAppliesTheNumbersAndTheAutoSaveControlsActAtOnce) {
    Window w;
    w.openPicture();
    SettingsDialog& d = w.settings();
    // Answers the reset question in advance, as the click below raises it while the dialog is
    // open.
    w.answers = {BoxAnswer::Yes};
    // Anything but 0, so that the reset can be seen.
    w.mainWindow->app().state().output.FileCounter = 12;
    w.driveDialog = [&](QDialog&) {
        d.scaleEdit()->setText("50");
        d.stepEdit()->setText("21");   // out of range: ignored
        d.qualityEdit()->setText("abc");  // not a number: quality 9
        d.nameEdit()->setText("Shot");
        d.resetCounterButton()->click();       // reset the counter: asked, Yes
        d.okButton()->click();
    };
    w.mainWindow->action(Component::Settings)->trigger();
    // A reference to the live state, so the checks after the second opening see what that one
    // changed.
    const AppState& s = w.mainWindow->app().state();
    EXPECT_EQ(w.panel(1).toStdString(), "Scale: 50%");
    EXPECT_EQ(s.view.ScalePercent, 50);
    // Half of the sample's 90 pixels.
    EXPECT_EQ(s.view.ScaledWidth, 45);
    EXPECT_EQ(s.view.ScaleStep, 5);
    // Ten times the 9 that replaces an unreadable entry. The field is rewritten to match, while
    // the refused step changes neither the state nor its field.
    EXPECT_EQ(s.output.JpegQuality, 90);
    EXPECT_EQ(d.qualityEdit()->text(), "9");
    EXPECT_EQ(d.stepEdit()->text(), "21");  // kept as typed
    EXPECT_EQ(s.output.AutoFileName, "Shot");
    EXPECT_EQ(s.output.FileCounter, 0);
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0].text, "Are you shure you want to reset files counter?");
    EXPECT_EQ(w.boxes[0].caption, "Are you shure?");
    EXPECT_EQ(w.boxes[0].buttons, BoxButtons::YesNo);
    // The question is raised from the open dialog, so the box has to belong to it and not to the
    // main window behind it.
    EXPECT_EQ(w.boxes[0].owner, BoxOwner::ActiveDialog);

    // Cancel undoes nothing: the box already turned AutoSave off.
    w.driveDialog = [&](QDialog&) {
        // One click has to switch the state and disable the name field and the reset button
        // together, while the dialog is still open.
        d.autoSaveCheck()->click();
        EXPECT_FALSE(d.nameEdit()->isEnabled());
        EXPECT_FALSE(d.resetCounterButton()->isEnabled());
        d.cancelButton()->click();
    };
    w.mainWindow->action(Component::Settings)->trigger();
    EXPECT_FALSE(s.output.AutoSaveEnabled);
    // The entry takes its enabled state when its menu is about to show, so the signal has to come
    // before the check.
    emit w.mainWindow->menu(Component::FileMenu)->aboutToShow();
    EXPECT_FALSE(w.mainWindow->action(Component::AutoSave)->isEnabled());
}

TEST(SettingsOnTheWindow, ReadAtStartAndWrittenAtClose) {
    // The text holds forms the reader has to cope with: a section it does not know, $A as
    // hexadecimal for 10, and a number in quotes.
    Window w({}, "[Mine]\r\nKey=kept\r\n[Settings]\r\nSizeX=176\r\nSizeY=220\r\nCheck=20\r\nStep=$A\r\n"
                 "Quality=\"3\"\r\nAutoFNCheck=0\r\n");
    EXPECT_EQ(w.panel(0).toStdString(), "Current size 176 x 220");
    EXPECT_TRUE(w.mainWindow->action(Component::Size176x220)->isChecked());
    EXPECT_FALSE(w.mainWindow->action(Component::Size240x320)->isChecked());
    SettingsDialog& d = w.settings();
    EXPECT_EQ(d.stepEdit()->text(), "10");
    EXPECT_EQ(d.qualityEdit()->text(), "3");
    EXPECT_FALSE(d.autoSaveCheck()->isChecked());  // AutoSave off: name and reset start disabled
    EXPECT_FALSE(d.nameEdit()->isEnabled());
    EXPECT_FALSE(d.resetCounterButton()->isEnabled());

    w.mainWindow->action(Component::Exit)->trigger();
    // Numbers come back in plain form, $A as 10 and the 3 without quotes. The unknown section
    // keeps its place in front, and OtherX, which was not given, follows the keys that were.
    const std::string text = FileText(w.settingsPlace.path);
    EXPECT_TRUE(text.starts_with("[Mine]\r\nKey=kept\r\n[Settings]\r\nSizeX=176\r\nSizeY=220\r\nCheck=20\r\nStep=10\r\n"
                                 "Quality=3\r\nAutoFNCheck=0\r\nOtherX=640\r\n"))
        << text;
    // Only the start of this section is compared, because the position depends on where the window
    // stood.
    EXPECT_NE(text.find("[Form Settings]\r\nLeft="), std::string::npos) << text;
}

// "Fit new pictures to the window" acts at once and is kept in set.ini: a
// picture opened from then on, from the command line of the next run too,
// shows as "Adjust size" shows it; the one shown stays as it is.
TEST(SettingsOnTheWindow, FitNewPicturesToTheWindowShowsThemAsAdjustSizeDoes) {
    Window w;
    w.openPicture();
    w.mainWindow->fitToWindowButton()->click();
    // A copy, because the view goes on changing while these figures are kept for comparison.
    const ViewState adjusted = w.view();
    const QString adjustedText = w.panel(1);
    // If fitting gave 100% for this sample, the checks below would pass even with the setting
    // ignored.
    ASSERT_NE(adjusted.ScalePercent, 100);
    // Back to 100%, so that a change to the picture on show would be noticed when the box is
    // ticked.
    w.mainWindow->trueSizeButton()->click();

    SettingsDialog& d = w.settings();
    QCheckBox* fit = d.check(kFitOnOpenSetting.key);
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->text(), "Fit new pictures to the window");
    EXPECT_EQ(fit->parentWidget()->objectName(), "PhotosGroup");
    EXPECT_FALSE(fit->isChecked());
    w.driveDialog = [&](QDialog&) {
        fit->click();
        d.cancelButton()->click();  // the box has acted already
    };
    w.mainWindow->action(Component::Settings)->trigger();
    EXPECT_TRUE(w.state().reading.FitOnOpen);
    EXPECT_EQ(w.view().ScalePercent, 100);

    // The same picture opened again, now with the box on, has to land on the figures the button
    // gave.
    w.openPicture();
    EXPECT_EQ(w.view().ScalePercent, adjusted.ScalePercent);
    EXPECT_EQ(w.view().ScaledWidth, adjusted.ScaledWidth);
    EXPECT_EQ(w.view().ScaledHeight, adjusted.ScaledHeight);
    EXPECT_EQ(w.panel(1), adjustedText);

    w.mainWindow->action(Component::Exit)->trigger();
    const std::string text = FileText(w.settingsPlace.path);
    EXPECT_NE(text.find("\r\nFitOnOpen=1\r\n"), std::string::npos) << text;
    // Stands in for the next run: the file text the first window wrote becomes the settings of a
    // second one, with the picture on its command line.
    Window next({std::string(KADRIX_TEST_DATA) + "/hat.bmp"}, text);
    next.waitForOpening();
    EXPECT_TRUE(next.settings().check(kFitOnOpenSetting.key)->isChecked());
    // Taken before the click, which must change nothing if the picture was already fitted when it
    // opened.
    const std::int32_t shownAtStart = next.view().ScalePercent;
    next.mainWindow->fitToWindowButton()->click();
    EXPECT_EQ(shownAtStart, next.view().ScalePercent);
    EXPECT_NE(shownAtStart, 100);
}

TEST(SizeLimitOnTheWindow, AfterSettingsInTheOptionsMenuAndOkStoresTheLimit) {
    Window w;
    const QList<QAction*> options = w.mainWindow->menu(Component::OptionsMenu)->actions();
    // Asserted first, because the entries are counted from the end and a shorter list would give
    // an index below zero.
    ASSERT_GE(options.size(), 3);
    EXPECT_EQ(options[options.size() - 3]->objectName(), "Settings");
    EXPECT_EQ(options[options.size() - 2]->text(), "Size limit...");
    EXPECT_EQ(options.back()->text(), "Frame position...");
    w.driveDialog = [&](QDialog& d) {
        // The driver receives a plain QDialog, so the cast proves that the menu entry opened this
        // one. A failed ASSERT returns from the driver only, and the test goes on after it.
        auto* mainWindow = dynamic_cast<SizeLimitDialog*>(&d);
        ASSERT_NE(mainWindow, nullptr);
        EXPECT_FALSE(mainWindow->checkBox()->isChecked());
        EXPECT_FALSE(mainWindow->spinBox()->isEnabled());
        // The number is disabled while the box is off, so the box is ticked first, as a user would
        // have to.
        mainWindow->checkBox()->setChecked(true);
        mainWindow->spinBox()->setValue(20);
        mainWindow->accept();
    };
    w.mainWindow->action(Component::SizeLimit)->trigger();
    EXPECT_EQ(w.modalTitles, std::vector<std::string>{"Size limit"});
    EXPECT_EQ(w.mainWindow->app().state().output.SizeLimit, (SizeLimitSetting{true, 20}));
    // Cancelling has to leave the stored pair as OK left it.
    w.driveDialog = [](QDialog& d) { d.reject(); };
    w.mainWindow->action(Component::SizeLimit)->trigger();
    EXPECT_EQ(w.mainWindow->app().state().output.SizeLimit, (SizeLimitSetting{true, 20}));
}

TEST(SettingsOnTheWindow, AFailedWriteIsReportedAndTheWindowStillCloses) {
    Window w;
    // A folder cannot be opened for writing by anyone, while a read-only file could still be
    // written when the tests run as root.
    std::filesystem::create_directory(w.settingsPlace.path);  // a folder where the file should be
    // Closing is what writes the settings, so the failure comes up in the middle of it and must
    // not stop the window from going.
    w.mainWindow->close();
    EXPECT_FALSE(w.mainWindow->isVisible());
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0].text, "Unable to write to " + w.settingsPlace.path + ".");  // the report adds the full stop
    EXPECT_EQ(w.boxes[0].icon, BoxIcon::Error);
}

}  // namespace
}  // namespace kadrix
