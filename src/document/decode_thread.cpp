#include "document/decode_thread.h"

#include <memory>

#include "program/shell.h"

namespace kadrix {

DecodedFile DecodeFile(const DecodeJob& job) {
    DecodedFile file;
    const std::optional<FileIdentity> before = IdentityOf(job.path);
    file.opened = ReadForOpening(job.path, ReadOptions{.upright = job.upright, .stop = job.stop.get()});
    // A file written to while it was read may hold other pixels by now: such a
    // reading gets no identity, so it is never taken for the file as it is.
    if (before && before == IdentityOf(job.path)) file.identity = before;
    return file;
}

DecodeThread::~DecodeThread() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void DecodeThread::decode(DecodeJob job, Done done) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.emplace_back(std::move(job), std::move(done));
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void DecodeThread::run() {
    for (;;) {
        std::pair<DecodeJob, Done> next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
            if (quit_) return;
            next = std::move(jobs_.front());
            jobs_.pop_front();
        }
        auto& [job, done] = next;
        if (job.stop->load()) continue;
        // Shared, so that the posted task stays cheap to copy: the picture itself
        // is only ever moved.
        auto file = std::make_shared<DecodedFile>(DecodeFile(job));
        // A result no longer wanted is released here at once, not on its way
        // through the user-interface thread's queue.
        if (job.stop->load()) continue;
        uiThread_.postToUiThread([done = std::move(done), file] { done(std::move(*file)); });
    }
}

}  // namespace kadrix
