// One keypad zoom step on a large photo, 100 to 95 per cent, as the user sees it:
// the key through the real window, offscreen, to the end of the repaint, against
// a memcpy of the photo's pixels into memory already touched.
//   zoom_step_bench <photo.jpg> [runs]
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_window.h"

using bench::Clock;
using bench::Median;
using bench::Milliseconds;

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <photo.jpg> [runs]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    Q_INIT_RESOURCE(resources);
    QApplication application(argc, argv);

    const std::unique_ptr<kadrix::MainWindow> window = bench::MainWindow();
    kadrix::MainWindow& mainWindow = *window;
    mainWindow.resize(1920, 1080);
    mainWindow.show();
    QApplication::processEvents();
    bench::OpenAndWait(mainWindow, path);
    const kadrix::Picture& photo = mainWindow.app().state().picture.SourceBitmap;
    const std::size_t bytes = photo.pixelCount() * sizeof(kadrix::Pixel);

    std::vector<double> step, copy;
    kadrix::Picture target(photo.width(), photo.height(), 0);
    for (int i = 0; i < runs; ++i) {
        mainWindow.trueSizeButton()->click();  // back to 100 per cent, untimed
        QApplication::processEvents();
        QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::KeypadModifier);
        auto start = Clock::now();
        QApplication::sendEvent(&mainWindow, &minus);
        step.push_back(Milliseconds(Clock::now() - start));

        start = Clock::now();
        std::memcpy(target.data(), photo.data(), bytes);
        copy.push_back(Milliseconds(Clock::now() - start));
    }
    std::printf("%s: %d x %d in a %d x %d view, median of %d runs (now at %s)\n", path.c_str(), photo.width(),
                photo.height(), mainWindow.view()->width(), mainWindow.view()->height(), runs,
                mainWindow.statusPanel(1)->text().toStdString().c_str());
    std::printf("  keypad zoom step 100 -> 95 %%, with the repaint %8.2f ms\n", Median(step));
    std::printf("  memcpy of the photo's pixels              %8.2f ms\n", Median(copy));
    std::printf("  ratio                                     %8.2f (goal 2.0)\n", Median(step) / Median(copy));

    // Then a pan at 95 per cent: the picture dragged 8 pixels a move, each move
    // painted, across more than the display's margin many times over.
    QWidget* view = mainWindow.view();
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    std::vector<double> moves;
    QPoint at(1800, 1000);
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i < 400; ++i) {
        at -= i < 200 ? QPoint(8, 4) : QPoint(-8, -4);
        const auto start = Clock::now();
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        moves.push_back(Milliseconds(Clock::now() - start));
    }
    mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    double sum = 0;
    for (double m : moves) sum += m;
    std::vector<double> sorted = moves;
    std::sort(sorted.begin(), sorted.end());
    std::printf("  pan at 95 %%, a move: median %.2f ms, mean %.2f ms, 95th percentile %.2f ms, slowest %.2f ms\n",
                Median(moves), sum / double(moves.size()), sorted[sorted.size() * 95 / 100], sorted.back());
    return 0;
}
