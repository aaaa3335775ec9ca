#include "batch/progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kadrix {
namespace {

using Seconds = std::chrono::duration<double>;

TEST(ProgressText, CountRateAndTimeLeftAtThatRate) {
    struct Case { std::size_t done, total; double seconds; const char* text; } cases[] = {
        {0, 48, 0.0, "0/48 files"},                              // nothing done: no rate yet
        {0, 48, 3.0, "0/48 files"},
        {12, 48, 3.87, "12/48 files, 3.1 files/s, 0:12 left"},   // 36 / 3.1007 = 11.6 s
        {1, 200, 2.0, "1/200 files, 0.5 files/s, 6:38 left"},    // 199 * 2 = 398 s
        {48, 48, 15.0, "48/48 files, 3.2 files/s, 0:00 left"},
        {1, 4000, 1.0, "1/4000 files, 1.0 files/s, 66:39 left"}, // minutes are not folded into hours
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressText(c.done, c.total, Seconds(c.seconds)), c.text);
}

// While the size limit's search runs, the line counts the pictures being fitted.
TEST(ProgressText, CountsThePicturesBeingFittedIntoTheLimit) {
    struct Case { std::size_t done; double seconds; std::size_t fitting; const char* text; } cases[] = {
        {0, 0.0, 0, "0/48 files"},
        {0, 2.0, 1, "0/48 files, fitting 1 picture into 50 KB"},
        {12, 3.87, 2, "12/48 files, 3.1 files/s, 0:12 left, fitting 2 pictures into 50 KB"},
        {12, 3.87, 0, "12/48 files, 3.1 files/s, 0:12 left"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressText(c.done, 48, Seconds(c.seconds), c.fitting, 50), c.text);
}

TEST(Reporter, OnATerminalTheProgressLineIsClearedBeforeEachFailureAndAtTheEnd) {
    std::ostringstream terminal;
    Reporter shown(terminal, true, 2);
    shown.failed("a.jpg", "JPEG error #53");
    shown.finish();
    // "\r0/2 files", blanked by as many spaces (9), the failure, the line again, blanked again.
    const std::string blank = std::string("\r").append(9, ' ').append("\r");
    EXPECT_EQ(terminal.str(), "\r0/2 files" + blank + "a.jpg: JPEG error #53\n\r0/2 files" + blank);

    // The search for a picture begins and ends: the line says so, then no more,
    // with blanks over the 30 characters the longer line (39) had beyond it (9).
    std::ostringstream fitting;
    Reporter fitted(fitting, true, 2);
    fitted.fittingStarted(50);
    fitted.fittingEnded();
    EXPECT_EQ(fitting.str(), "\r0/2 files\r0/2 files, fitting 1 picture into 50 KB\r0/2 files" + std::string(30, ' '));

    std::ostringstream file;
    Reporter plain(file, false, 2);
    plain.failed("a.jpg", "JPEG error #53");
    plain.fittingStarted(50);
    plain.fittingEnded();
    plain.fileDone();
    plain.fileDone();
    plain.finish();
    EXPECT_EQ(file.str(), "a.jpg: JPEG error #53\n");  // nothing but the failure
}

}  // namespace
}  // namespace kadrix
