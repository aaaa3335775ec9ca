#include "output/encode_thread.h"

#include <memory>

#include "program/shell.h"

namespace kadrix {

EncodeOutcome RunEncodeJob(EncodeJob&& job) {
    EncodeOutcome outcome;
    try {
        outcome.encoded = EncodeTarget(job.picture, job.maxQuality, job.progressive, job.limitBytes, job.stop.get());
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    outcome.picture = std::move(job.picture);
    return outcome;
}

EncodeThread::~EncodeThread() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void EncodeThread::encode(EncodeJob job, Done done) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.emplace_back(std::move(job), std::move(done));
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void EncodeThread::run() {
    for (;;) {
        std::pair<EncodeJob, Done> next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
            if (quit_) return;
            next = std::move(jobs_.front());
            jobs_.pop_front();
        }
        auto& [job, done] = next;
        const std::shared_ptr<std::atomic<bool>> stop = job.stop;
        if (stop->load()) continue;
        // Shared, so that the posted task stays cheap to copy: the picture and
        // the file are only ever moved.
        auto outcome = std::make_shared<EncodeOutcome>(RunEncodeJob(std::move(job)));
        // An outcome no longer wanted is released here at once, not on its way
        // through the user-interface thread's queue.
        if (stop->load()) continue;
        uiThread_.postToUiThread([done = std::move(done), outcome] { done(std::move(*outcome)); });
    }
}

}  // namespace kadrix
