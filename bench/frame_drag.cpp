// Dragging the frame as the user does: mouse moves delivered to the real main
// window, each one painted at once, over a large photo in a view of 1920 x 1080
// device pixels, at 100 per cent and fitted ("Adjust size"). Prints the time a
// move takes against the goal of 2 ms, and what it takes when every move
// repaints the whole view.
//   frame_drag_bench <photo.jpg> [moves a drag] [drags]
#include <QApplication>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench_window.h"

namespace {

using bench::Clock;
using bench::Median;

constexpr double kGoalMs = 2.0;
constexpr int kViewWidth = 1920, kViewHeight = 1080;

// Mouse events as the window system hands them to the window: Qt finds the view
// under the pointer, which holds the press's implicit grab.
class Pointer {
public:
    explicit Pointer(kadrix::MainWindow& mainWindow) : window_(mainWindow) {}
    void press(QPoint inView) { send(QEvent::MouseButtonPress, inView, Qt::LeftButton, Qt::LeftButton); }
    void move(QPoint inView) { send(QEvent::MouseMove, inView, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint inView) { send(QEvent::MouseButtonRelease, inView, Qt::LeftButton, Qt::NoButton); }

private:
    void send(QEvent::Type type, QPoint inView, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF inWindow = QPointF(window_.view()->mapTo(&window_, inView));
        QMouseEvent event(type, inWindow, inWindow, QPointF(window_.mapToGlobal(inWindow)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(window_.windowHandle(), &event);
    }
    kadrix::MainWindow& window_;
};

// The milliseconds a move takes, on average over one drag of the frame there and
// back: the event, the repaint it makes and whatever else the event loop then has.
// Nothing when the frame did not follow the pointer.
std::optional<double> DragOnce(kadrix::MainWindow& mainWindow, int moves) {
    const kadrix::ViewState& v = mainWindow.app().state().view;
    Pointer pointer(mainWindow);
    const qreal ratio = mainWindow.devicePixelRatioF();  // the view's positions count device pixels
    QPoint at(int((v.FrameLeft + 100) / ratio), int((v.FrameTop + 100) / ratio));
    pointer.press(at);
    const int startLeft = v.FrameLeft;
    int farthest = startLeft;
    const auto start = Clock::now();
    for (int i = 0; i < moves; ++i) {
        at += i < moves / 2 ? QPoint(3, 2) : QPoint(-3, -2);
        pointer.move(at);
        QApplication::processEvents();
        farthest = std::max(farthest, v.FrameLeft);
    }
    const double ms = bench::Milliseconds(Clock::now() - start) / moves;
    pointer.release(at);
    QApplication::processEvents();
    if (farthest <= startLeft || v.FrameLeft != startLeft) return std::nullopt;
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <photo.jpg> [moves a drag] [drags]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const int moves = argc > 2 ? std::max(2, std::atoi(argv[2])) : 300;
    const int drags = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    Q_INIT_RESOURCE(resources);
    QApplication application(argc, argv);

    const std::unique_ptr<kadrix::MainWindow> window = bench::MainWindow();
    kadrix::MainWindow& mainWindow = *window;
    mainWindow.show();
    QApplication::processEvents();
    // The window is sized until the view, between menu bar and status bar, has
    // the wanted device size; the ratio is 1 unless QT_SCALE_FACTOR says otherwise.
    for (int i = 0; i < 3; ++i) {
        const QSize device = mainWindow.view()->deviceSize();
        const qreal ratio = mainWindow.devicePixelRatioF();
        mainWindow.resize(mainWindow.width() + int((kViewWidth - device.width()) / ratio),
                    mainWindow.height() + int((kViewHeight - device.height()) / ratio));
        QApplication::processEvents();
    }
    const QSize view = mainWindow.view()->deviceSize();
    bench::OpenAndWait(mainWindow, path);
    const kadrix::Picture& photo = mainWindow.app().state().picture.SourceBitmap;
    if (photo.empty()) return 1;

    std::printf("%s: %d x %d; view %d x %d device pixels; frame %d x %d\n", path.c_str(), photo.width(),
                photo.height(), view.width(), view.height(), mainWindow.app().state().view.FrameWidth,
                mainWindow.app().state().view.FrameHeight);
    std::printf("ms a mouse move, median of %d drags of %d moves; the goal is %.0f ms\n", drags, moves, kGoalMs);
    std::printf("  %-12s %12s %12s %14s\n", "scale", "frame part", "part / goal", "whole view");
    // True size, then Adjust size.
    struct Zoom { const char* name; kadrix::Component button; } zooms[] = {
        {"", kadrix::Component::TrueSizeButton},
        {"fit ", kadrix::Component::FitToWindowButton},
    };
    for (const Zoom& zoom : zooms) {
        mainWindow.guarded([&] { mainWindow.app().Run(zoom.button); });
        QApplication::processEvents();
        double ms[2] = {};
        for (bool whole : {false, true}) {
            mainWindow.shell().setRepaints(whole ? kadrix::QtShell::Repaints::Whole : kadrix::QtShell::Repaints::Parts);
            DragOnce(mainWindow, moves);  // settles caches and buffers
            std::vector<double> perMove;
            for (int i = 0; i < drags; ++i) {
                const std::optional<double> once = DragOnce(mainWindow, moves);
                if (!once) {
                    std::fprintf(stderr, "the frame did not follow the pointer\n");
                    return 1;
                }
                perMove.push_back(*once);
            }
            ms[whole] = Median(perMove);
        }
        mainWindow.shell().setRepaints(kadrix::QtShell::Repaints::Parts);
        const std::string scale = zoom.name + std::to_string(mainWindow.app().state().view.ScalePercent) + " %";
        std::printf("  %-12s %9.3f ms %12.2f %11.3f ms\n", scale.c_str(), ms[0], ms[0] / kGoalMs, ms[1]);
    }
    return 0;
}
