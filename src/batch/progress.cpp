/*
 * Shows the progress line and the messages of several worker threads on one stream. Each report
 * takes the mutex, updates a count or prints its own line, and then redraws the progress line, so
 * that the texts of two reports do not mix. clearLine and drawProgress take no lock themselves:
 * their callers must already hold it, and locking again there would deadlock.
 */
#include "batch/progress.h"

#include <cmath>
#include <cstdio>

#include "base/translation.h"

namespace kadrix {

std::string ProgressText(std::size_t done, std::size_t total, std::chrono::duration<double> elapsed,
                         std::size_t fitting, std::int32_t limitKilobytes) {
    // TRANSLATORS: kadrix-batch's progress line: {1} of {2} files done.
    std::string text = Filled(TranslatedCount("{1}/{2} files", "{1}/{2} files", total),
                              {std::to_string(done), std::to_string(total)});
    // Either zero would lead to a division by zero. With 12 of 48 files done in 4 seconds the rate
    // is 3.0, and 36 / 3.0 gives 0:12 left. Minutes are not carried into hours, so 3700 seconds
    // read 61:40.
    if (done != 0 && elapsed.count() > 0) {
        const double rate = double(done) / elapsed.count();
        const long long left = std::llround(double(total - done) / rate);
        char rateText[32], leftText[32];
        std::snprintf(rateText, sizeof rateText, "%.1f", rate);
        std::snprintf(leftText, sizeof leftText, "%lld:%02lld", left / 60, left % 60);
        // TRANSLATORS: {1} is the files done a second, {2} the time left in minutes and seconds.
        text += Filled(Translated(", {1} files/s, {2} left"), {rateText, leftText});
    }
    if (fitting != 0)
        text += Filled(
            TranslatedCount(", fitting {1} picture into {2} KB", ", fitting {1} pictures into {2} KB", fitting),
            {std::to_string(fitting), std::to_string(limitKilobytes)});
    return text;
}

Reporter::Reporter(std::ostream& err, bool terminal, std::size_t total)
    : err_(err), terminal_(terminal), total_(total) {
    const std::lock_guard lock(mutex_);
    drawProgress();
}

void Reporter::failed(const std::string& path, const std::string& reason) {
    const std::lock_guard lock(mutex_);
    clearLine();
    err_ << path << ": " << reason << '\n';
    drawProgress();
}

void Reporter::note(const std::string& text) {
    const std::lock_guard lock(mutex_);
    clearLine();
    err_ << text << '\n';
    drawProgress();
}

void Reporter::fileDone() {
    const std::lock_guard lock(mutex_);
    ++done_;
    drawProgress();
}

void Reporter::fittingStarted(std::int32_t limitKilobytes) {
    const std::lock_guard lock(mutex_);
    ++fitting_;
    // One limit is kept for all pictures being fitted, so the latest call decides the number
    // shown.
    limitKilobytes_ = limitKilobytes;
    drawProgress();
}

void Reporter::fittingEnded() {
    const std::lock_guard lock(mutex_);
    // The count is unsigned, so a call without a matching start must not take it below zero.
    if (fitting_ > 0) --fitting_;
    drawProgress();
}

// Belongs after the last report, since a later one would draw the progress line again.
void Reporter::finish() {
    const std::lock_guard lock(mutex_);
    clearLine();
}

void Reporter::clearLine() {
    if (!terminal_ || shownWidth_ == 0) return;
    err_ << '\r' << std::string(shownWidth_, ' ') << '\r' << std::flush;
    shownWidth_ = 0;
}

void Reporter::drawProgress() {
    if (!terminal_) return;
    const std::string text =
        ProgressText(done_, total_, std::chrono::steady_clock::now() - start_, fitting_, limitKilobytes_);
    // Blanks over what a longer line before left.
    const std::size_t pad = shownWidth_ > text.size() ? shownWidth_ - text.size() : 0;
    err_ << '\r' << text << std::string(pad, ' ') << std::flush;
    // The blanks count too: a text of 40 characters followed by one of 35 leaves the width at 40
    // until clearLine resets it.
    shownWidth_ = text.size() + pad;
}

}  // namespace kadrix
