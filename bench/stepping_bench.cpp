// Stepping through a folder of 24-megapixel photos as the user does it, through
// the real window, offscreen:
//  - a step onto the photo read ahead, from the key-down to the end of the first
//    paint, against one decode of the photo (the codec's read into fresh memory),
//    and a step with nothing read ahead beside it;
//  - a held key, auto-repeating at 30 a second for 3 seconds: the time from the
//    release to the first paint of the file the key-downs count to, over one decode;
//  - the resident memory after each of these against 2.2 x the shown picture plus
//    the one read ahead, and its largest while the key is held, when a picture
//    is being read in the read-ahead one's place (all the photos are one size).
//   stepping_bench <photo.jpg> [files] [runs]
// The folder is made of copies of the photo in a scratch folder.
#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "bench_window.h"
#include "document/folder_list.h"
#include "formats/picture_file.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Milliseconds;
namespace fs = std::filesystem;

double ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return double(std::atol(line.c_str() + 6)) * 1024;
    return -1;
}

struct Bench {
    kadrix::MainWindow& window;
    const kadrix::Stepping& stepping = window.app().stepping();
    const kadrix::AppState& state = window.app().state();
    double worstMemory = 0;  // (resident - read ahead) / shown

    void key(QEvent::Type type, int key, bool autoRepeat) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(window.view(), &event);
    }
    // Runs the event loop until the stepping has nothing left to do, read ahead included.
    void settle(bool readAhead = true) {
        const QDeadlineTimer deadline(60000);
        QTimer wake;
        wake.start(50);
        while ((readAhead ? !stepping.idle() : stepping.waiting()) && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    double shownBytes() const { return double(state.picture.SourceBitmap.pixelCount() * sizeof(kadrix::Pixel)); }
    // Resident memory against 2.2 x the shown picture plus the one read ahead.
    void noteMemory(const char* after) {
        const double resident = ResidentBytes(), preloaded = double(stepping.preloadedBytes());
        const double ratio = (resident - preloaded) / shownBytes();
        worstMemory = std::max(worstMemory, ratio);
        std::printf("  memory after %-26s %7.1f MB resident, %6.1f MB shown, %6.1f MB read ahead: "
                    "(resident - read ahead) / shown %.2f\n",
                    after, resident / 1048576, shownBytes() / 1048576, preloaded / 1048576, ratio);
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <photo.jpg> [files] [runs]\n", argv[0]);
        return 2;
    }
    const std::string photo = argv[1];
    const int files = argc > 2 ? std::max(3, std::atoi(argv[2])) : 12;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    Q_INIT_RESOURCE(resources);
    QApplication application(argc, argv);

    const fs::path folder = fs::temp_directory_path() / "kadrix-stepping-bench";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photo%02d.jpg", i);
        fs::copy_file(photo, folder / name);
        paths.push_back((folder / name).string());
    }

    // One decode: the codec's read of the photo into fresh memory.
    std::vector<double> decode;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        const kadrix::PictureFile read = kadrix::ReadPictureFile(paths[0], kadrix::ImageFormat::Jpeg);
        decode.push_back(Milliseconds(Clock::now() - start));
    }
    const double oneDecode = Median(decode);

    const std::unique_ptr<kadrix::MainWindow> owned = bench::MainWindow(bench::ReadAhead::On);
    kadrix::MainWindow& window = *owned;
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    Bench b{window};
    kadrix::AppState& state = window.app().state();

    std::printf("%d copies of %s; medians of %d runs\n", files, photo.c_str(), runs);
    window.guarded([&] { window.app().BeginOpenImage(paths[0]); });
    b.settle();
    b.noteMemory("open");

    // Onto the photo read ahead: the key handler shows it and paints before it returns.
    std::vector<double> preloaded, direct;
    int notAtOnce = 0;
    for (int i = 0; i < runs; ++i) {
        b.settle();
        const auto start = Clock::now();
        b.key(QEvent::KeyPress, Qt::Key_Right, false);
        if (b.stepping.waiting()) {
            ++notAtOnce;
            b.settle(false);
        }
        preloaded.push_back(Milliseconds(Clock::now() - start));
        b.key(QEvent::KeyRelease, Qt::Key_Right, false);
    }
    b.settle();
    b.noteMemory("a step read ahead");
    // The same with nothing read ahead: read on the worker, shown through the event loop.
    state.reading.Preload = false;
    for (int i = 0; i < runs; ++i) {
        b.settle();
        const auto start = Clock::now();
        b.key(QEvent::KeyPress, Qt::Key_Right, false);
        b.settle(false);
        direct.push_back(Milliseconds(Clock::now() - start));
        b.key(QEvent::KeyRelease, Qt::Key_Right, false);
    }
    state.reading.Preload = true;
    window.guarded([&] { window.app().BeginOpenImage(paths[0]); });
    b.settle();

    // The held key: 90 key-downs 33 ms apart, the first a press, the rest
    // auto-repeats, each after an auto-repeated release as X11 sends them.
    std::vector<double> release;
    std::vector<int> wentBy;
    double worstHeld = 0;
    bool allRight = true;
    for (int run = 0; run < std::max(1, runs / 2); ++run) {
        b.settle();
        kadrix::FolderList counted = state.folder;
        int titles = 0;
        const QMetaObject::Connection counter =
            QObject::connect(&window, &QWidget::windowTitleChanged, [&] { ++titles; });
        const auto start = Clock::now();
        for (int n = 0; n < 90; ++n) {
            const auto due = start + std::chrono::microseconds(33333 * n);
            QTimer wake;
            wake.start(1);
            while (Clock::now() < due) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (n > 0) b.key(QEvent::KeyRelease, Qt::Key_Right, true);
            b.key(QEvent::KeyPress, Qt::Key_Right, n > 0);
            counted.Index = kadrix::NextFileIndex(counted, counted.Index);
            worstHeld = std::max(worstHeld, ResidentBytes() / b.shownBytes());
        }
        const auto released = Clock::now();
        b.key(QEvent::KeyRelease, Qt::Key_Right, false);
        b.settle(false);
        release.push_back(Milliseconds(Clock::now() - released));
        QObject::disconnect(counter);
        wentBy.push_back(titles - 1);
        if (state.dialogs.OpenDialogFileName != counted.Files[std::size_t(counted.Index)]) allRight = false;
    }
    b.settle();
    b.noteMemory("the held key, settled");
    std::printf("  memory while the key is held, largest resident / shown %.2f, less the picture being read %.2f\n",
                worstHeld, worstHeld - 1);
    fs::remove_all(folder);

    std::printf("\none decode (the codec's read of the photo into fresh memory): %.1f ms\n", oneDecode);
    std::printf("step onto the photo read ahead, key-down to first paint: %.2f ms (%d of %d not read ahead)\n",
                Median(preloaded), notAtOnce, runs);
    std::printf("step with nothing read ahead, key-down to first paint: %.1f ms\n", Median(direct));
    std::printf("held key, 3 s at 30 a second: release to the final file's first paint %.1f ms; "
                "%.0f pictures went by while it was held; %s\n",
                Median(release), Median(std::vector<double>(wentBy.begin(), wentBy.end())),
                allRight ? "ended on the file the key-downs count to" : "ENDED ON ANOTHER FILE");
    std::printf("ratio step read ahead / one decode: %.3f (goal: at most 10 ms)\n", Median(preloaded) / oneDecode);
    std::printf("ratio release to final paint / one decode: %.2f (goal at most 1.5)\n", Median(release) / oneDecode);
    std::printf("ratio largest (resident - the picture read ahead or being read) / shown picture: %.2f "
                "(goal at most 2.2)\n",
                std::max(b.worstMemory, worstHeld - 1));
    return allRight ? 0 : 1;
}
