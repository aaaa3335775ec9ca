#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/encode_worker.h"

namespace kadrix {

struct OutputSettings;
class Dialogs;
class StatusPanels;
class ViewPort;

// "Fitting into 50 KB...": the status bar while the size limit's search runs.
std::string FittingNoteText(std::int32_t kilobytes);

// What the status bar says while a target picture is encoded under output:
// FittingNoteText under the size limit; nothing for a plain encode, which the
// busy pointer covers.
std::string EncodeNoteText(const OutputSettings& output);

// The encode of one save or preview at a time, on an EncodeWorker, so that the
// window keeps answering while the size limit's search runs. While it runs the
// busy pointer shows and the status bar says the note it was started with.
// The program cancels it at any new command: then nothing of what was to
// follow it happens, so that no file is written and no counter or folder moves.
// Because of that, the program state that `done` reads is still the state the
// encode was started from.
class OutputEncoder {
public:
    OutputEncoder(EncodeWorker& worker, ViewPort& view, StatusPanels& status, Dialogs& dialogs);
    // Stops the encode running without a word to the window, which is going.
    ~OutputEncoder();
    OutputEncoder(const OutputEncoder&) = delete;
    OutputEncoder& operator=(const OutputEncoder&) = delete;

    // The pictures handed back with their files or failures, on the
    // user-interface thread.
    using Done = std::function<void(std::vector<EncodedPicture>&& pictures)>;
    // Cancels the encode running, then starts job, saying note (none when
    // empty) until it ends. Once it is done, the busy pointer and the note go
    // and done runs; a failure of the encode, or one that done raises, is shown
    // in the default error report. A worker that encodes at once runs it all
    // before start returns.
    void start(EncodeJob job, const std::string& note, Done done);
    // Stops the encode running, if any: done never runs.
    void cancel();
    bool running() const { return running_.has_value(); }

    // Where encodes run from now on; tests run them themselves. Only while none runs.
    void useWorker(EncodeWorker& worker) { worker_ = &worker; }
    // Told true as an encode starts and false once it is over: cancelled, or
    // done has returned.
    std::function<void(bool running)> runningChanged;

private:
    struct Running {
        std::uint64_t id = 0;
        std::shared_ptr<std::atomic<bool>> stop;
        Done done;
    };
    void finished(std::uint64_t id, EncodeOutcome&& outcome);
    void showRunning(const std::string& note);
    void hideRunning();

    EncodeWorker* worker_;
    ViewPort& view_;
    StatusPanels& status_;
    Dialogs& dialogs_;
    std::optional<Running> running_;
    bool shown_ = false;
    bool noted_ = false;
    std::uint64_t nextId_ = 1;
    // Outcomes come back through the user-interface thread's queue, which may
    // outlive this object; they hold this only weakly.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace kadrix
