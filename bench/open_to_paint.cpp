// Opening large JPEGs as the user sees it: from the open command (as a drop or
// the command line gives it, read on the worker) to the first paint of the
// window that shows the new file, its corner or all of it, and to the paint of
// the whole picture shown; next to the codec's own open (read and decode into
// fresh memory) and to djpeg -dct float decoding the same file as a whole
// process. The window's view is about 1920 x 1060.
//   open_to_paint_bench [--runs=N] <photo.jpg>...
// The four are timed in turn within each run, so that a noisy moment weighs on
// all of them alike; medians are printed, then each one's ratio to djpeg.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_window.h"
#include "djpeg.h"
#include "base/file_bytes.h"
#include "formats/jpeg_library.h"

namespace {

using bench::Clock;
using bench::Median;

// Milliseconds that `work` takes.
template <class Work>
double Timed(Work&& work) {
    const auto start = Clock::now();
    work();
    return bench::Milliseconds(Clock::now() - start);
}

struct Times {
    std::vector<double> djpeg, codecOpen, firstPaint, wholePaint;
};

// Notes each paint of the view that shows the file opened: its corner, or the
// whole picture once it is shown.
class PaintWatch : public QObject {
public:
    PaintWatch(const kadrix::App& app, QWidget* view) : app_(app) { view->installEventFilter(this); }
    int lookPaints = 0, wholePaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        if (app_.stepping().firstLook() != nullptr)
            ++lookPaints;
        else if (!app_.stepping().waiting())
            ++wholePaints;
        return false;
    }

private:
    const kadrix::App& app_;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int runs = 7;
    std::vector<std::string> photos;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(argv[i] + 7));
        else
            photos.push_back(argv[i]);
    }
    if (photos.empty()) {
        std::fprintf(stderr, "usage: %s [--runs=N] <photo.jpg>...\n", argv[0]);
        return 2;
    }
    Q_INIT_RESOURCE(resources);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    const std::unique_ptr<kadrix::MainWindow> window = bench::MainWindow();
    kadrix::MainWindow& mainWindow = *window;
    mainWindow.resize(1920, 1100);
    mainWindow.show();
    QApplication::processEvents();
    PaintWatch watch(mainWindow.app(), mainWindow.view());

    std::vector<Times> times(photos.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t p = 0; p < photos.size(); ++p) {
            const std::string& path = photos[p];
            Times& t = times[p];
            t.djpeg.push_back(Timed([&] {
                if (!kadrix::bench::RunDjpeg(path)) std::fprintf(stderr, "djpeg failed on %s\n", path.c_str());
            }));
            t.codecOpen.push_back(Timed([&] {
                kadrix::Picture picture;
                kadrix::DecodeJpeg(kadrix::ReadFileBytes(path), picture);
            }));
            watch.lookPaints = watch.wholePaints = 0;
            const auto start = Clock::now();
            mainWindow.guarded([&] { mainWindow.app().BeginOpenImage(path); });
            while (watch.lookPaints == 0 && watch.wholePaints == 0)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            t.firstPaint.push_back(bench::Milliseconds(Clock::now() - start));
            while (watch.wholePaints == 0) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            t.wholePaint.push_back(bench::Milliseconds(Clock::now() - start));
            // The next open starts from a window at rest.
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            if (mainWindow.app().state().picture.SourceBitmap.empty())
                std::fprintf(stderr, "%s did not open\n", path.c_str());
        }
    }

    std::printf("medians of %d runs, milliseconds; ratios to djpeg -dct float (whole process)\n", runs);
    std::printf("%-28s %9s %9s %9s %9s %9s %9s %9s\n", "photo", "djpeg", "decode", "ratio", "first", "ratio",
                "whole", "ratio");
    for (std::size_t p = 0; p < photos.size(); ++p) {
        const double djpeg = Median(times[p].djpeg);
        const double decode = Median(times[p].codecOpen);
        const double first = Median(times[p].firstPaint), whole = Median(times[p].wholePaint);
        const std::string name = photos[p].substr(photos[p].find_last_of('/') + 1);
        std::printf("%-28s %9.1f %9.1f %9.3f %9.1f %9.3f %9.1f %9.3f\n", name.c_str(), djpeg, decode, decode / djpeg,
                    first, first / djpeg, whole, whole / djpeg);
    }
    std::printf("(decode: the codec's open, file read and decode into fresh memory;\n"
                " first: the open command to the first paint showing the file; whole: to the paint of it shown whole)\n");
    for (std::size_t p = 0; p < photos.size(); ++p) {
        const std::string name = photos[p].substr(photos[p].find_last_of('/') + 1);
        std::printf("ratio open command to first paint / djpeg -dct float, %s: %.3f\n", name.c_str(),
                    Median(times[p].firstPaint) / Median(times[p].djpeg));
        std::printf("ratio open command to the whole picture painted / djpeg -dct float, %s: %.3f\n", name.c_str(),
                    Median(times[p].wholePaint) / Median(times[p].djpeg));
    }
    return 0;
}
