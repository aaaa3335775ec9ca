#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>

namespace kadrix {

// "12/48 files, 3.1 files/s, 0:05 left": the rate over the time since the start,
// the time left at that rate; before the first file is done, only the count.
// While the size limit's search runs for some pictures, how many and the
// limit follow: "12/48 files, 3.1 files/s, 0:05 left, fitting 2 pictures into 50 KB".
std::string ProgressText(std::size_t done, std::size_t total, std::chrono::duration<double> elapsed,
                         std::size_t fitting = 0, std::int32_t limitKilobytes = 0);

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
    // The size limit's search for one picture begins and ends: the line counts
    // the pictures being fitted meanwhile.
    void fittingStarted(std::int32_t limitKilobytes);
    void fittingEnded();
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
    std::size_t fitting_ = 0;
    std::int32_t limitKilobytes_ = 0;
    std::size_t shownWidth_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace kadrix
