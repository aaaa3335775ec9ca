#pragma once

#include <cstddef>
#include <deque>
#include <utility>

#include "output/encode_worker.h"

namespace kadrix {

// An EncodeWorker that the test runs: each encode runs at once on the calling
// thread, or, while hold is true, waits until the test lets it finish, so that a
// test can look at the window while an encode is under way.
class TestEncodeWorker final : public EncodeWorker {
public:
    bool hold = false;

    void encode(EncodeJob job, Done done) override {
        if (hold) {
            held_.emplace_back(std::move(job), std::move(done));
            return;
        }
        Finish(std::move(job), done);
    }

    std::size_t heldCount() const { return held_.size(); }
    // The stop flag of the held encode at index.
    bool heldStopped(std::size_t index = 0) const { return held_.at(index).first.stop->load(); }
    // Runs the oldest held encode and hands back its outcome, as EncodeThread
    // does: nothing for a job stopped meanwhile.
    void finishNext() {
        std::pair<EncodeJob, Done> next = std::move(held_.front());
        held_.pop_front();
        Finish(std::move(next.first), next.second);
    }

private:
    static void Finish(EncodeJob&& job, const Done& done) {
        if (job.stop->load()) return;
        const auto stop = job.stop;
        EncodeOutcome outcome = RunEncodeJob(std::move(job));
        if (!stop->load()) done(std::move(outcome));
    }

    std::deque<std::pair<EncodeJob, Done>> held_;
};

}  // namespace kadrix
