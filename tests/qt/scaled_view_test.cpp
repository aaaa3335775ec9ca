#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "qt/test_window.h"
#include "pixels/averaging_resample.h"
#include "support/resample_reference.h"
#include "view/display.h"
#include "view/frame_drawing.h"

namespace kadrix {
namespace {

// The view on a desktop scaled by the factor this executable was built for.
struct ScaledWindow : TestWindow {
    const double scale = std::atof(KADRIX_SCALE_FACTOR);

    // Opens picture through the clipboard, as a user pastes one.
    void paste(const QImage& picture) {
        QApplication::clipboard()->setImage(picture);
        mainWindow->action(Component::PasteFromClipboard)->trigger();
        QApplication::clipboard()->clear();
    }
    // The view as the screen shows it, one device pixel a pixel.
    QImage shot() const { return mainWindow->view()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // A logical length that is a whole number of device pixels at this scale.
    int device(int logical) const { return int(logical * scale); }
};

// Black and white checks of one pixel each.
QImage Checks(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, (x + y) % 2 != 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

TEST(ScaledView, TheViewCountsDevicePixels) {
    ScaledWindow w;
    ASSERT_EQ(w.mainWindow->devicePixelRatioF(), w.scale);
    const QWidget* view = w.mainWindow->view();
    const ClientSize client = w.mainWindow->shell().clientSize();
    EXPECT_EQ(client.width, w.device(view->width()));
    // Below the view, core keeps the status strip's 19 unscaled rows.
    EXPECT_EQ(client.height - 19, std::ceil(view->height() * w.scale - 1e-6));
    // The status bar keeps Qt's scaling: panel 1 reaches to 228 pixels short of
    // the window's edge, and panel 2 stays on the bar.
    EXPECT_EQ(w.mainWindow->statusPanel(1)->width(), view->width() - 228);
    EXPECT_LE(w.mainWindow->statusPanel(2)->geometry().right(), w.mainWindow->statusBar()->width());
    EXPECT_EQ(w.mainWindow->trueSizeButton()->size(), QSize(16, 16));
}

TEST(ScaledView, TheFirstViewAreaCountsDevicePixelsOfTheDesignSize) {
    // Measured before the window shows: 623 x 480 less the menu bar, and less the
    // status strip's unscaled rows, in device pixels.
    ScaledWindow w;
    const int menu = w.mainWindow->menuBar()->sizeHint().height();
    EXPECT_EQ(w.view().ScaledWidth, std::ceil(623 * w.scale) - 1);
    EXPECT_EQ(w.view().ScaledHeight, std::ceil((480 - menu - 19) * w.scale - 1e-6) + 19 - 20);
}

TEST(ScaledView, APictureAtOneHundredPerCentIsOneDevicePixelAPixel) {
    ScaledWindow w;
    w.paste(Checks(400, 400));
    ASSERT_EQ(w.view().ScalePercent, 100);
    const QImage shot = w.shot();
    EXPECT_EQ(shot.width(), w.device(w.mainWindow->view()->width()));
    // Right of the frame, every screen pixel is the picture's pixel at the same place.
    int wrong = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 260; x < 400; ++x) wrong += shot.pixel(x, y) != ((x + y) % 2 != 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(shot.pixel(400, 100), w.mainWindow->view()->palette().color(QPalette::Button).rgb());
}

TEST(ScaledView, TheFramesPatternIsDrawnInDevicePixels) {
    ScaledWindow w;
    w.paste(Checks(400, 400));
    const QImage shot = w.shot();
    // The whole screen image is core's composition at the view's device size.
    const ViewState& v = w.view();
    const QColor face = w.mainWindow->view()->palette().color(QPalette::Button);
    Picture canvas(shot.width(), shot.height());
    ComposeView(canvas, MakePixel(std::uint8_t(face.red()), std::uint8_t(face.green()), std::uint8_t(face.blue())),
                w.state().picture.Displayed(), v.ImageLeft, v.ImageTop, v.FrameLeft, v.FrameTop, v.FrameWidth,
                v.FrameHeight);
    int differ = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) differ += (shot.pixel(x, y) & 0xFFFFFFu) != (canvas.at(x, y) & 0xFFFFFFu);
    EXPECT_EQ(differ, 0);

    // The 240 x 320 frame: one-pixel outline with dashes 5 on, 5 off, and 9 x 9 handles.
    const QRgb blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    std::string top, left;
    for (int x = 0; x < 30; ++x) top += shot.pixel(x, 0) == blue ? 'b' : shot.pixel(x, 0) == white ? 'w' : '?';
    for (int y = 0; y < 30; ++y) left += shot.pixel(0, y) == blue ? 'b' : shot.pixel(0, y) == white ? 'w' : '?';
    EXPECT_EQ(top, "bbbbbwwwwwbbbbbwwwwwbbbbbwwwww");
    EXPECT_EQ(left, top);
    EXPECT_EQ(shot.pixel(20, 1), qRgb(255, 255, 255)) << "the outline is one pixel thick";  // the checks below it
    EXPECT_EQ(shot.pixel(21, 1), qRgb(0, 0, 0));
    // The width handle's top side, columns 235..245 at row 156: a blue ring with a
    // white middle, the picture's white checks on either side.
    std::string handle;
    for (int x = 235; x <= 245; ++x) handle += shot.pixel(x, 156) == blue ? 'b' : shot.pixel(x, 156) == white ? 'w' : '?';
    EXPECT_EQ(handle, "wbbbwwwbbbw");
    EXPECT_EQ(shot.pixel(244, 164), blue);
}

TEST(ScaledView, TheMouseCountsDevicePixels) {
    ScaledWindow w;
    w.paste(Checks(400, 400));
    // Logical points a multiple of 4 apart land on whole device pixels at 1.25 and 2.
    w.drag({40, 40}, {88, 64});
    EXPECT_EQ(w.view().FrameLeft, w.device(48));
    EXPECT_EQ(w.view().FrameTop, w.device(24));
    EXPECT_EQ(w.panel(2).toStdString(), std::to_string(w.device(48)) + " " + std::to_string(w.device(24)));
    const QImage shot = w.shot();
    EXPECT_EQ(shot.pixel(w.device(48), w.device(24)), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(w.device(48) + 5, w.device(24)), qRgb(255, 255, 255));
}

TEST(ScaledView, AdjustSizeFitsTheDeviceSizeOfTheView) {
    ScaledWindow w;
    w.paste(QImage(4000, 3000, QImage::Format_RGB32));
    w.mainWindow->fitToWindowButton()->click();
    const ClientSize client = w.mainWindow->shell().clientSize();
    const int percent = std::min(100 * client.width / 4000, 100 * client.viewHeight() / 3000);
    EXPECT_EQ(w.view().ScalePercent, percent);
    EXPECT_EQ(w.panel(1).toStdString(), "Scale: " + std::to_string(percent) + "%");
    EXPECT_LE(w.view().ScaledHeight, client.viewHeight());
    EXPECT_GT(w.view().ScaledHeight, w.mainWindow->view()->height());  // more than the logical pixels would give
}

// Zoomed out, the display holds only a window of the scaled picture; panned far
// beyond it, the repaint makes a new one. Either way the screen shows, device
// pixel for device pixel, the whole picture scaled.
TEST(ScaledView, ZoomedAndPannedTheViewShowsThePixelsOfTheWholeScaledPicture) {
    ScaledWindow w;
    const Picture source = testing::RandomPicture(3000, 2000, 5);
    w.paste(QImage(reinterpret_cast<const uchar*>(source.data()), 3000, 2000, 3000 * 4, QImage::Format_RGB32).copy());
    w.key(Qt::Key_Minus, Qt::KeypadModifier);
    ASSERT_EQ(w.view().ScalePercent, 95);
    Picture whole(2850, 1900);
    AveragingResample(source, 0, 0, 3000, 2000, whole);
    const auto showsWhole = [&] {
        const QImage shot = w.shot();
        const ViewState& v = w.view();
        const QColor face = w.mainWindow->view()->palette().color(QPalette::Button);
        Picture canvas(shot.width(), shot.height());
        ComposeView(canvas, MakePixel(std::uint8_t(face.red()), std::uint8_t(face.green()), std::uint8_t(face.blue())),
                    whole, v.ImageLeft, v.ImageTop, v.FrameLeft, v.FrameTop, v.FrameWidth, v.FrameHeight);
        int differ = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                differ += (shot.pixel(x, y) & 0xFFFFFFu) != (canvas.at(x, y) & 0xFFFFFFu);
        return differ;
    };
    EXPECT_EQ(showsWhole(), 0);
    // Panned by a drag outside the frame, twice, well past the display's margin.
    w.drag({560, 400}, {300, 100});
    w.drag({560, 400}, {300, 100});
    EXPECT_LT(w.view().ImageLeft, -kDisplayMargin);
    EXPECT_LT(w.view().ImageTop, -kDisplayMargin);
    EXPECT_EQ(showsWhole(), 0);
}

TEST(ScaledView, ThePreviewIsOneDevicePixelAPixel) {
    ScaledWindow w;
    w.paste(Checks(400, 400));
    QImage shown;
    w.driveDialog = [&](QDialog& d) { shown = d.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    w.mainWindow->action(Component::Preview)->trigger();
    const QImage& picture = w.mainWindow->previewWindow().image();
    ASSERT_EQ(picture.size(), QSize(240, 320));
    // 192 x 256 and the size line at 1.25, 120 x 160 and the line at 2.
    ASSERT_EQ(shown.width(), 240);
    ASSERT_GT(shown.height(), 320);
    int wrong = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) wrong += shown.pixel(x, y) != picture.pixel(x, y);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace kadrix
