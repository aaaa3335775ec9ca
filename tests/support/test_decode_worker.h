#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "base/paths.h"
#include "document/decode_worker.h"

namespace kadrix {

// A DecodeWorker that the test runs: each file is read at once on the calling
// thread and handed back before decode returns, or, while hold is true, kept
// until the test lets it finish, so that a test can act while a read is under
// way. As on the real worker, a job stopped before it runs is skipped and one
// stopped meanwhile hands nothing back.
class TestDecodeWorker final : public DecodeWorker {
public:
    bool hold = false;
    std::vector<std::string> reads;  // the names of the files read, in order

    void decode(DecodeJob job, Done done) override {
        held_.emplace_back(std::move(job), std::move(done));
        if (!hold) finishAll();
    }

    std::size_t heldCount() const { return held_.size(); }
    const DecodeJob& heldJob(std::size_t index = 0) const { return held_.at(index).first; }
    bool heldStopped(std::size_t index = 0) const { return heldJob(index).stop->load(); }
    // The oldest job kept, taken out for the test to read and hand back.
    std::pair<DecodeJob, Done> takeNext() {
        std::pair<DecodeJob, Done> next = std::move(held_.front());
        held_.pop_front();
        return next;
    }
    // Reads the oldest file kept and hands it back.
    void finishNext() {
        std::pair<DecodeJob, Done> next = takeNext();
        if (next.first.stop->load()) return;
        reads.push_back(FileNamePart(next.first.path));
        DecodedFile file = DecodeFile(next.first);
        if (!next.first.stop->load()) next.second(std::move(file));
    }
    // Reads the oldest file kept and hands it back even when it was stopped, as
    // a result already on its way when the stop came is.
    void handBackNext() {
        std::pair<DecodeJob, Done> next = takeNext();
        next.second(DecodeFile(next.first));
    }
    // Every file kept, and those their results ask for meanwhile.
    void finishAll() {
        while (!held_.empty()) finishNext();
    }

private:
    std::deque<std::pair<DecodeJob, Done>> held_;
};

}  // namespace kadrix
