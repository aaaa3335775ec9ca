#pragma once

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_plan.h"

namespace kadrix {

class Reporter;

// How the pictures are made and written.
struct MakeSettings {
    Anchor anchor = Anchor::Center;
    int jpegQuality = 70;                       // libjpeg's 1 to 100, as the window stores it
    std::optional<std::int32_t> maxKilobytes;  // the size limit, when on
    bool overwrite = false;
    // For tests: called with an output's path just before it is written, when
    // another process could make a file or a link there.
    std::function<void(const std::string& path)> beforeWrite = nullptr;
};

struct BatchCounts {
    std::size_t files = 0;     // inputs worked on to the end
    std::size_t written = 0;   // pictures written
    std::size_t failed = 0;    // inputs with at least one failure
    bool stopped = false;      // stop became true before every input was done
};

// Works on one planned file: reads it once, as the window opens a file, then
// for each size renders the largest frame and writes it, unless its file exists
// and overwrite is off, or its file is now the input (a link made after the
// plan was checked, refused in the plan's words). Every failure goes to the
// reporter as "<input>: <reason>" in the window's words; it returns how many
// pictures it wrote and whether any failed. stop is looked at before the read
// and before each size, and makes a read or an encode under way (the size
// limit's search among them) give up, writing nothing for that size.
struct FileResult {
    std::size_t written = 0;
    bool failed = false;
    bool stopped = false;
};
FileResult MakeFile(const PlannedFile& file, const MakeSettings& settings, const std::atomic<bool>& stop,
                    Reporter& reporter);

// Runs jobs workers, each taking the next file until none is left or stop
// becomes true, so at most jobs pictures are held at once. Each worker's resample
// gets its share of the cores (BandLimit).
BatchCounts RunBatch(const std::vector<PlannedFile>& files, const MakeSettings& settings, int jobs,
                     const std::atomic<bool>& stop, Reporter& reporter);

// "48 files, 96 pictures written, 1 failed"; when stopped, "Stopped after 12 of 48 files, ...".
std::string SummaryText(const BatchCounts& counts, std::size_t total);

// The whole command: parses the arguments, takes the inputs (leaving out
// earlier outputs found in folders), plans every output (refusing an output
// folder that cannot be one, nothing to work on and collisions before anything
// is written), makes the output folder and runs the batch, with the summary on
// err at the end. A folder without a picture file beside other inputs is said
// and fails the run. Returns the exit status (see batch_options.h); stopped,
// 128 + stopSignal.
int RunBatchCommand(int argc, const char* const* argv, const std::string& version, std::ostream& out,
                    std::ostream& err, bool terminal, const std::atomic<bool>& stop,
                    const std::atomic<int>& stopSignal);

}  // namespace kadrix
