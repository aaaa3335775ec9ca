#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "program/shell.h"

namespace kadrix {

// A thread of its own that runs jobs one at a time, in the order given, and
// hands each outcome to the user-interface thread through
// UiThread::postToUiThread. The thread starts with the first job. A Job has a
// shared `stop` flag, made true on the user-interface thread once its outcome
// is no longer wanted: such a job is skipped, or its outcome dropped at once
// rather than on its way through the queue. Destroying the thread drops the
// jobs not started and waits for the one running, which its stop flag should
// have ended already.
template <typename Job, typename Outcome>
class JobThread {
public:
    using Work = std::function<Outcome(Job&& job)>;
    using Done = std::function<void(Outcome&& outcome)>;

    JobThread(UiThread& uiThread, Work work) : uiThread_(uiThread), work_(std::move(work)) {}
    ~JobThread() {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    void run(Job job, Done done) {
        {
            const std::lock_guard lock(mutex_);
            jobs_.emplace_back(std::move(job), std::move(done));
            if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
        }
        wake_.notify_one();
    }

private:
    void loop() {
        for (;;) {
            std::pair<Job, Done> next;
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
            // Shared, so that the posted task stays cheap to copy: pictures and
            // files are only ever moved.
            auto outcome = std::make_shared<Outcome>(work_(std::move(job)));
            if (stop->load()) continue;
            uiThread_.postToUiThread([done = std::move(done), outcome] { done(std::move(*outcome)); });
        }
    }

    UiThread& uiThread_;
    const Work work_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<Job, Done>> jobs_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace kadrix
