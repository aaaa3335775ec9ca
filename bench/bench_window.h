#pragma once

// What the benchmarks that work the real window share: the medians of their
// timings, and the main window as start-up makes it, without a settings file,
// its boxes printed rather than shown.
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

inline std::unique_ptr<kadrix::MainWindow> MainWindow() {
    kadrix::DesktopHooks hooks;
    hooks.messageBox = [](const kadrix::BoxRequest& r) {
        std::fprintf(stderr, "box: %s\n", r.text.c_str());
        return kadrix::BoxAnswer::Ok;
    };
    return std::make_unique<kadrix::MainWindow>(std::vector<std::string>{}, kadrix::SettingsPlace{}, std::move(hooks));
}

}  // namespace bench
