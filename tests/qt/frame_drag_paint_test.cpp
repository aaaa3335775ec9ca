// Built into the unscaled Qt tests and into each scaled one: a frame drag paints
// only part of the view, and leaves on the screen what a whole repaint shows.
#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QClipboard>
#include <QImage>
#include <QPaintEvent>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qt/test_window.h"

namespace kadrix {
namespace {

// The rectangles of the paint events a widget receives, in its logical pixels.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    std::vector<QRect> rects;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

// The window's pixels as last painted: a copy of its backing store, in device
// pixels. A deep copy: on a scaled desktop the store's image only wraps the
// platform's pixels, which the next paint overwrites.
QImage Screen(const MainWindow& mainWindow) {
    const auto* image = dynamic_cast<const QImage*>(mainWindow.backingStore()->paintDevice());
    return image != nullptr ? image->copy().convertToFormat(QImage::Format_RGB32) : QImage();
}

// How many pixels differ, and where the first one lies.
std::string Differences(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    int count = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0) first = " first at " + std::to_string(x) + "," + std::to_string(y);
    return std::to_string(count) + " pixels differ" + first;
}

TEST(FrameDragPaint, PaintsOnlyTheFramesPlacesAndTheScreenMatchesAWholeRepaint) {
    TestWindow w;
    const qreal ratio = w.mainWindow->devicePixelRatioF();
    // A picture larger than the view, each pixel unlike its neighbours, so that a
    // pixel left from an earlier place of the frame shows.
    QImage picture(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, (x + y) & 255));
    QApplication::clipboard()->setImage(picture);
    w.mainWindow->action(Component::PasteFromClipboard)->trigger();
    QApplication::clipboard()->clear();
    QApplication::processEvents();
    ASSERT_EQ(w.view().FrameWidth, 240);

    PaintLog log(w.mainWindow->view());
    // Moves of the frame by odd logical steps, which at a ratio of 1.25 end between
    // device pixels, then its width handle and its height handle dragged.
    const auto press = [&](QPoint at) { w.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); };
    const auto move = [&](QPoint at) { w.mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); };
    const auto release = [&](QPoint at) { w.mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); };
    press({20, 20});
    for (QPoint at : {QPoint(23, 21), QPoint(30, 26), QPoint(29, 41), QPoint(61, 37), QPoint(45, 45)}) move(at);
    release({45, 45});
    const ViewState& v = w.view();
    EXPECT_EQ(v.FrameLeft, DevicePosition(45, ratio) - DevicePosition(20, ratio));
    const auto logical = [&](std::int64_t device) { return int(std::lround(double(device) / ratio)); };
    const QPoint widthHandle(logical(v.FrameLeft + v.FrameWidth), logical(v.FrameTop + v.FrameHeight / 2));
    press(widthHandle);
    move(widthHandle + QPoint(37, 0));
    move(widthHandle + QPoint(-21, 0));
    release(widthHandle + QPoint(-21, 0));
    EXPECT_NE(v.FrameWidth, 240);
    const QPoint heightHandle(logical(v.FrameLeft + v.FrameWidth / 2), logical(v.FrameTop + v.FrameHeight));
    press(heightHandle);
    move(heightHandle + QPoint(0, 29));
    release(heightHandle + QPoint(0, 29));
    QApplication::processEvents();  // the status panel's new text is painted too

    ASSERT_FALSE(log.rects.empty());
    for (const QRect& r : log.rects)
        EXPECT_FALSE(r.contains(w.mainWindow->view()->rect())) << "a whole repaint during the drag";
    const QImage dragged = Screen(*w.mainWindow);
    ASSERT_FALSE(dragged.isNull());
    w.mainWindow->view()->repaint();
    EXPECT_EQ(log.rects.back(), w.mainWindow->view()->rect());
    EXPECT_EQ(Differences(dragged, Screen(*w.mainWindow)), "0 pixels differ");
}

}  // namespace
}  // namespace kadrix
