// The program's resident memory against the bytes of the picture it shows, over
// a scripted sequence of 20 commands on a large photo through the real window:
// opens, keypad and wheel zooms, fit and true size, turns, previews, saves, a
// paste and folder stepping.
//   memory_bench [--alone] [--no-preload] <photo.jpg> <other.jpg in the same folder>
// --alone opens a copy of the photo in a folder of its own, so that stepping
// wraps around onto it and nothing else could be read ahead; --no-preload turns
// reading ahead off. --open-over only opens the photo, then the other over it,
// each alone in its folder, as a drop or the command line opens them, and
// prints the high-water mark of the whole run. Prints the resident memory after each command, as it is
// and less the next file read ahead, over the picture's bytes; then the largest
// of each (the first is the figure that counts alone, the second beside another
// photo), and the high-water mark, which also holds what a command needs only
// while it runs.
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"

namespace {

// A field of /proc/self/status in kB, such as "VmRSS:" or "VmHWM:".
double StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return double(std::atol(line.c_str() + std::strlen(field)));
    return -1;
}

// Runs the window's events until the stepping has nothing left to do (a step's
// file, and the next one read ahead, are read on a worker thread) and no save
// or preview encodes (on another).
void Settle(kadrix::App& app) {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const QDeadlineTimer deadline(60000);
    QTimer wake;
    wake.start(50);
    while ((!app.stepping().idle() || app.encoder().running()) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bool alone = false, preload = true, openOver = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--alone")
            alone = true;
        else if (arg == "--no-preload")
            preload = false;
        else if (arg == "--open-over")
            openOver = true;
        else
            files.push_back(arg);
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: %s [--alone] [--no-preload] [--open-over] <photo.jpg> <other.jpg>\n", argv[0]);
        return 2;
    }
    std::string photo = files[0];
    const std::string other = files[1];
    Q_INIT_RESOURCE(resources);
    QApplication application(argc, argv);

    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "kadrix-memory-bench";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    const std::string folder = scratch.string() + "/";
    if (alone) {
        // Apart from the saves, which land in the scratch folder itself.
        const std::filesystem::path own = scratch / "alone";
        std::filesystem::create_directories(own);
        std::filesystem::copy_file(photo, own / "photo.jpg");
        photo = (own / "photo.jpg").string();
    }

    kadrix::DesktopHooks hooks;
    hooks.messageBox = [](const kadrix::BoxRequest& r) {
        std::fprintf(stderr, "box: %s\n", r.text.c_str());
        return kadrix::BoxAnswer::Yes;
    };
    hooks.saveDialog = [&](const kadrix::FileDialogRequest&) { return std::optional<std::string>(folder + "saved.jpg"); };
    hooks.runModal = [](QDialog&) {};
    kadrix::MainWindow window({}, kadrix::SettingsPlace{"", folder}, hooks);
    kadrix::MainWindow& mainWindow = window;
    mainWindow.resize(1920, 1080);
    mainWindow.show();
    const kadrix::Stepping& stepping = mainWindow.app().stepping();
    mainWindow.app().state().reading.Preload = preload;
    Settle(mainWindow.app());
    const double startKb = StatusKilobytes("VmRSS:");
    if (openOver) {
        std::printf("start: resident %.1f MB\n", startKb / 1024.0);
        const kadrix::AppState& state = mainWindow.app().state();
        const std::string photos[] = {photo, other};
        for (int i = 0; i < 2; ++i) {
            const std::string& file = photos[i];
            const std::filesystem::path own = scratch / ("over-" + std::to_string(i));
            std::filesystem::create_directories(own);
            std::filesystem::copy_file(file, own / "photo.jpg");
            mainWindow.guarded([&] { mainWindow.app().BeginOpenImage((own / "photo.jpg").string()); });
            Settle(mainWindow.app());
            std::printf("opened %s: resident %.1f MB, high-water %.1f MB\n", file.c_str(),
                        StatusKilobytes("VmRSS:") / 1024.0, StatusKilobytes("VmHWM:") / 1024.0);
        }
        const double bytes = double(state.picture.SourceBitmap.pixelCount()) * sizeof(kadrix::Pixel);
        std::printf("ratio (high-water mark opening one photo over another / picture bytes): %.2f (goal 2.5; "
                    "the window at start with two whole pictures would be %.2f)\n",
                    StatusKilobytes("VmHWM:") * 1024.0 / bytes, (startKb * 1024.0 + 2 * bytes) / bytes);
        std::filesystem::remove_all(scratch);
        return 0;
    }

    auto key = [&](int k, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers);
        QApplication::sendEvent(&mainWindow, &press);
    };
    auto wheel = [&](int delta) {
        const QPointF at(400, 300);
        QWheelEvent event(at, mainWindow.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&mainWindow, &event);
    };
    auto command = [&](kadrix::Component c) { mainWindow.action(c)->trigger(); };
    auto paste = [&] {
        // The clipboard's copy belongs to the program that put it there; it is
        // dropped before the reading, as it would live in another process.
        QApplication::clipboard()->setImage(QImage(QString::fromStdString(other)));
        command(kadrix::Component::PasteFromClipboard);
        QApplication::clipboard()->clear();
    };

    using kadrix::Component;
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"open", [&] { mainWindow.guarded([&] { mainWindow.app().BeginOpenImage(photo); }); }},
        {"keypad minus (95%)", [&] { key(Qt::Key_Minus, Qt::KeypadModifier); }},
        {"keypad minus (90%)", [&] { key(Qt::Key_Minus, Qt::KeypadModifier); }},
        {"adjust size", [&] { mainWindow.fitToWindowButton()->click(); }},
        {"keypad plus", [&] { key(Qt::Key_Plus, Qt::KeypadModifier); }},
        {"true size", [&] { mainWindow.trueSizeButton()->click(); }},
        {"wheel zoom out", [&] { wheel(120); }},
        {"turn left", [&] { command(Component::RotateLeft); }},
        {"keypad minus", [&] { key(Qt::Key_Minus, Qt::KeypadModifier); }},
        {"turn right", [&] { command(Component::RotateRight); }},
        {"preview", [&] { command(Component::Preview); }},
        {"autosave", [&] { command(Component::AutoSave); }},
        {"save as", [&] { command(Component::SaveAs); }},
        {"next file", [&] { key(Qt::Key_Right, Qt::NoModifier); }},
        {"adjust size", [&] { mainWindow.fitToWindowButton()->click(); }},
        {"paste", paste},
        {"wheel zoom out", [&] { wheel(120); }},
        {"previous file", [&] { key(Qt::Key_Left, Qt::NoModifier); }},
        {"keypad minus", [&] { key(Qt::Key_Minus, Qt::KeypadModifier); }},
        {"preview", [&] { command(Component::Preview); }},
    };

    const kadrix::AppState& state = mainWindow.app().state();
    double worst = 0, worstWhole = 0;
    std::printf("%s, reading ahead %s\n", alone ? "the photo alone in its folder" : "the photo beside another",
                preload ? "on" : "off");
    std::printf("%-22s %10s %14s %10s %8s %12s\n", "after", "RSS MB", "picture MB", "ahead MB", "ratio",
                "less ahead");
    std::printf("%-22s %10.1f\n", "start", startKb / 1024.0);
    for (const auto& [name, run] : steps) {
        run();
        Settle(mainWindow.app());
        const double bytes = double(state.picture.SourceBitmap.pixelCount()) * sizeof(kadrix::Pixel);
        const double ahead = double(stepping.preloadedBytes());
        const double rss = double(StatusKilobytes("VmRSS:")) * 1024;
        const double whole = bytes > 0 ? rss / bytes : 0;
        const double ratio = bytes > 0 ? (rss - ahead) / bytes : 0;
        if (ratio > worst) worst = ratio;
        if (whole > worstWhole) worstWhole = whole;
        std::printf("%-22s %10.1f %14.1f %10.1f %8.2f %12.2f  %s\n", name, rss / 1048576, bytes / 1048576,
                    ahead / 1048576, whole, ratio, mainWindow.statusPanel(1)->text().toStdString().c_str());
    }
    const double bytes = double(state.picture.SourceBitmap.pixelCount()) * sizeof(kadrix::Pixel);
    std::printf("high-water mark %.1f MB (%.2f x the picture)\n", StatusKilobytes("VmHWM:") / 1024.0,
                StatusKilobytes("VmHWM:") * 1024.0 / bytes);
    std::printf("ratio (largest resident memory after a command / picture bytes): %.2f (goal alone 2.2)\n",
                worstWhole);
    std::printf("ratio (largest resident memory after a command, less the file read ahead, / picture bytes): "
                "%.2f (goal 2.2)\n",
                worst);
    std::filesystem::remove_all(scratch);
    return 0;
}
