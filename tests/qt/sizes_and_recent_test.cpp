#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "formats/jpeg_library.h"
#include "output/frame_position_dialog.h"
#include "output/more_sizes_dialog.h"
#include "qt/test_window.h"
#include "view/frame_drawing.h"

namespace kadrix {
namespace {

using Window = TestWindow;

// A plain grey JPEG of width x height in folder.
std::string PutPicture(const ScratchFolder& folder, const std::string& name, int width, int height) {
    const std::vector<std::uint8_t> bytes = EncodeJpeg(Picture(width, height, MakePixel(128, 128, 128)), 90, false);
    std::ofstream(folder.path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return folder.path(name);
}

QRgb FramePixelAt(Window& w, int x, int y) {
    return w.mainWindow->view()->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(x, y);
}

// Types the frame's place and width in the Frame position dialog.
void TypeFrame(Window& w, int left, int top, int width) {
    w.driveDialog = [&](QDialog& d) {
        auto* dialog = dynamic_cast<FramePositionDialog*>(&d);
        ASSERT_NE(dialog, nullptr);
        dialog->leftBox()->setValue(left);
        dialog->topBox()->setValue(top);
        dialog->widthBox()->setValue(width);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };
    w.mainWindow->action(Component::FramePosition)->trigger();
}

// A 1000 x 800 picture at 100 % with the 240 x 320 target: the frame typed 150
// wide is warned of in the status bar, for a screen reader too, and drawn in the
// warning colour; typed back to 240, neither. A zoom step warns at once.
TEST(EnlargementOnTheWindow, TheWarningAndTheFrameColourFollowTheFrame) {
    ScratchFolder folder("enlarged");
    Window w;
    w.mainWindow->app().BeginOpenImage(PutPicture(folder, "big.jpg", 1000, 800));
    w.mainWindow->refreshEntries();
    QLabel* warning = w.mainWindow->statusPanel(int(StatusPanel::Enlargement));
    EXPECT_EQ(warning->text(), "");
    EXPECT_FALSE(warning->isVisible());

    TypeFrame(w, 10, 20, 150);
    EXPECT_EQ(warning->text(), "Enlarged 1.60x");
    EXPECT_EQ(warning->accessibleName(), "Enlarged 1.60x");
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->parentWidget(), static_cast<QWidget*>(w.mainWindow->statusBar()));
    EXPECT_EQ(FramePixelAt(w, 10, 20), qRgb(255, 0, 0));
    // It sits inside panel 1, after the place the passing notes start.
    const QRect panel = w.mainWindow->statusPanel(1)->geometry();
    EXPECT_GE(warning->geometry().left(), 262);
    EXPECT_LE(warning->geometry().right(), panel.right());

    TypeFrame(w, 10, 20, 240);
    EXPECT_EQ(warning->text(), "");
    EXPECT_FALSE(warning->isVisible());
    EXPECT_EQ(FramePixelAt(w, 10, 20), qRgb(0, 0, 255));

    TypeFrame(w, 10, 20, 230);
    EXPECT_EQ(warning->text(), "Enlarged 1.04x");
    w.key(Qt::Key_Minus, Qt::KeypadModifier);  // 95 %: the frame covers 242 picture pixels
    EXPECT_EQ(warning->text(), "");
    EXPECT_EQ(FramePixelAt(w, w.view().FrameLeft, w.view().FrameTop), qRgb(0, 0, 255));
}

// Open Recent: the files opened, the latest first, "&" shown as it is; a file
// chosen there is opened; one that is gone gives the open's box and leaves the
// list; the list outlives a restart; "Clear List" empties it.
TEST(OpenRecentOnTheWindow, ListsOpensForgetsAndClears) {
    ScratchFolder folder("recent");
    const std::string a = PutPicture(folder, "a&b.jpg", 40, 30), b = PutPicture(folder, "b.jpg", 50, 30),
                      c = PutPicture(folder, "c.jpg", 60, 30);
    // Nothing read ahead, so that the file deleted is not on its way already.
    auto w = std::make_unique<Window>(std::vector<std::string>{a}, "[Settings]\r\nPreload=0\r\n");
    w->waitForOpening();
    w->mainWindow->app().BeginOpenImage(b);
    w->mainWindow->app().BeginOpenImage(c);
    QMenu* file = w->mainWindow->menu(Component::FileMenu);
    emit file->aboutToShow();
    const auto entry = [&](int i) { return w->mainWindow->action(kRecentFileEntries[i]); };
    EXPECT_EQ(entry(0)->text(), "c.jpg");
    EXPECT_EQ(entry(2)->text(), "a&&b.jpg");
    EXPECT_TRUE(entry(2)->isVisible());
    EXPECT_FALSE(entry(3)->isVisible());

    entry(2)->trigger();
    w->waitForOpening();
    EXPECT_EQ(w->title().rfind("Kadrix - a&b.jpg (40x30)", 0), 0u) << w->title();

    std::filesystem::remove(b);
    emit file->aboutToShow();
    ASSERT_EQ(entry(2)->text(), "b.jpg");
    entry(2)->trigger();
    w->waitForOpening();
    ASSERT_EQ(w->boxes.size(), 1u);
    EXPECT_EQ(w->boxes[0].text, "Cannot open file \"" + b + "\". No such file or directory.");
    EXPECT_EQ(w->state().dialogs.RecentFiles, (std::vector<std::string>{a, c}));

    w->mainWindow->close();
    std::stringstream settings;
    settings << std::ifstream(w->settingsPlace.path).rdbuf();
    w = std::make_unique<Window>(std::vector<std::string>{}, settings.str());
    EXPECT_EQ(w->state().dialogs.RecentFiles, (std::vector<std::string>{a, c}));
    emit w->mainWindow->menu(Component::FileMenu)->aboutToShow();
    EXPECT_TRUE(w->mainWindow->action(Component::OpenRecentMenu)->isEnabled());
    w->mainWindow->action(Component::ClearRecent)->trigger();
    emit w->mainWindow->menu(Component::FileMenu)->aboutToShow();
    EXPECT_FALSE(w->mainWindow->action(Component::RecentFile1)->isVisible());
    EXPECT_FALSE(w->mainWindow->action(Component::OpenRecentMenu)->isEnabled());
}

// The "More sizes" dialog: a size typed is added checked, one of another shape
// is refused over the dialog, the check boxes are what OK keeps.
TEST(MoreSizesOnTheWindow, TheDialogAddsChecksAndKeeps) {
    Window w;
    QStringList shown;
    w.driveDialog = [&](QDialog& d) {
        auto* dialog = dynamic_cast<MoreSizesDialog*>(&d);
        ASSERT_NE(dialog, nullptr);
        dialog->sizeField()->setText("480 x 640");
        dialog->addButton()->click();
        EXPECT_EQ(dialog->sizeField()->text(), "");
        dialog->sizeField()->setText("480 x 600");
        dialog->addButton()->click();
        EXPECT_EQ(dialog->sizeField()->text(), "480 x 600");  // kept to be put right
        for (int i = 0; i < dialog->sizeList()->count(); ++i) shown << dialog->sizeList()->item(i)->text();
        dialog->sizeList()->item(0)->setCheckState(Qt::Checked);  // 120 x 160
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };
    w.mainWindow->action(Component::MoreSizes)->trigger();
    EXPECT_EQ(w.modalTitles, std::vector<std::string>{"More sizes"});
    EXPECT_EQ(shown, (QStringList{"120 x 160", "132 x 176", "480 x 640"}));
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0].text, "480 x 600 has another shape than the frame (240 x 320).");
    EXPECT_EQ(w.state().output.MoreSizes, (std::vector<OutputSize>{{120, 160}, {480, 640}}));

    w.driveDialog = [](QDialog& d) { d.reject(); };
    w.mainWindow->action(Component::MoreSizes)->trigger();
    EXPECT_EQ(w.state().output.MoreSizes, (std::vector<OutputSize>{{120, 160}, {480, 640}}));
}

}  // namespace
}  // namespace kadrix
