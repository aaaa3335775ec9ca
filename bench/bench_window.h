#pragma once

// What the benchmarks that work the real window share: the medians of their
// timings, and the main window as start-up makes it, without a settings file,
// its boxes printed rather than shown.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Whether the window reads the next file of the folder ahead. Off for the
// benchmarks of other work, which that read would compete with for the cores.
enum class ReadAhead { Off, On };

inline std::unique_ptr<kadrix::MainWindow> MainWindow(ReadAhead readAhead = ReadAhead::Off) {
    kadrix::DesktopHooks hooks;
    hooks.messageBox = [](const kadrix::BoxRequest& r) {
        std::fprintf(stderr, "box: %s\n", r.text.c_str());
        return kadrix::BoxAnswer::Ok;
    };
    auto window =
        std::make_unique<kadrix::MainWindow>(std::vector<std::string>{}, kadrix::SettingsPlace{}, std::move(hooks));
    window->app().state().reading.Preload = readAhead == ReadAhead::On;
    return window;
}

// Opens the file as a drop does, on the window's decode thread, and runs the
// window's events until it is shown or reported.
inline void OpenAndWait(kadrix::MainWindow& window, const std::string& path) {
    window.guarded([&] { window.app().BeginOpenImage(path); });
    while (window.app().stepping().waiting()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace bench
