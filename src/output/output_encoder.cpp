/*
 * Runs one encode at a time on a worker and passes its pictures to the caller's done. start
 * replaces whatever is running, finished accepts an outcome only while its id matches running_,
 * and showRunning and hideRunning use shown_ and noted_ to undo just what was put on screen.
 */
#include "output/output_encoder.h"

#include <exception>
#include <utility>

#include "base/translation.h"
#include "program/shell.h"
#include "program/state.h"

namespace kadrix {

std::string FittingNoteText(std::int32_t kilobytes) {
    return Filled(Translated("Fitting into {1} KB..."), {std::to_string(kilobytes)});
}

std::string EncodeNoteText(const OutputSettings& output) {
    return output.SizeLimit.enabled ? FittingNoteText(output.SizeLimit.kilobytes) : std::string();
}

OutputEncoder::OutputEncoder(EncodeWorker& worker, ViewPort& view, StatusPanels& status, Dialogs& dialogs)
    : worker_(&worker), view_(view), status_(status), dialogs_(dialogs) {}

OutputEncoder::~OutputEncoder() {
    if (running_) running_->stop->store(true);
}

void OutputEncoder::start(EncodeJob job, const std::string& note, Done done) {
    cancel();
    const std::uint64_t id = nextId_++;
    // Set before encode is called, since a worker may deliver its outcome at once. The stop flag
    // is shared with job, which is moved away below, so this copy is the one cancel sets.
    running_ = Running{id, job.stop, std::move(done)};
    showRunning(note);
    if (runningChanged) runningChanged(true);
    worker_->encode(std::move(job), [this, alive = std::weak_ptr<int>(alive_), id](EncodeOutcome&& outcome) {
        if (alive.lock()) finished(id, std::move(outcome));
    });
}

void OutputEncoder::cancel() {
    if (!running_) return;
    running_->stop->store(true);
    running_.reset();
    hideRunning();
    if (runningChanged) runningChanged(false);
}

void OutputEncoder::finished(std::uint64_t id, EncodeOutcome&& outcome) {
    if (!running_ || running_->id != id) return;  // cancelled meanwhile
    // Moved out before reset destroys its holder; with running_ empty, done may itself call start.
    Done done = std::move(running_->done);
    running_.reset();
    // Gone before done runs, which may ask in a box.
    hideRunning();
    // The encode's failure is rethrown in here so that it takes the same path as an exception from
    // done.
    RunHandler(dialogs_, [&] {
        if (outcome.failure) std::rethrow_exception(outcome.failure);
        done(std::move(outcome.pictures));
    });
    // A box that done showed may have let another encode start.
    if (!running_ && runningChanged) runningChanged(false);
}

void OutputEncoder::showRunning(const std::string& note) {
    if (!shown_) view_.setBusy(true);
    shown_ = true;
    if (!note.empty() || noted_) status_.showWorkNote(note);
    noted_ = !note.empty();
}

void OutputEncoder::hideRunning() {
    if (noted_) status_.showWorkNote("");
    noted_ = false;
    if (shown_) view_.setBusy(false);
    shown_ = false;
}

}  // namespace kadrix
