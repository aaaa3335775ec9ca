#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>

namespace kadrix {

// "12/48 files, 3.1 files/s, 0:05 left": the rate over the time since the start,
// the time left at that rate; before the first file is done, only the count.
std::string ProgressText(std::size_t done, std::size_t total, std::chrono::duration<double> elapsed);

// What the batch tells on standard error, from any worker thread: a line per
// failure, and on a terminal a progress line rewritten in place (with "\r"),
// cleared before any other line and at the end.
class Reporter {
public:
    Reporter(std::ostream& err, bool terminal, std::size_t total);

    void failed(const std::string& path, const std::string& reason);
    // A line of its own: what a save found left by an earlier one that did not finish.
    void note(const std::string& text);
    void fileDone();
    // Clears the progress line, so that what follows starts on a clean line.
    void finish();

private:
    void clearLine();
    void drawProgress();

    std::mutex mutex_;
    std::ostream& err_;
    bool terminal_;
    std::size_t total_;
    std::size_t done_ = 0;
    std::size_t shownWidth_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace kadrix
