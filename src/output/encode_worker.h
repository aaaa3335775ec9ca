#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/picture.h"
#include "output/size_limit.h"

namespace kadrix {

// Target pictures to encode as a save writes them (EncodeTarget), one after
// the other: a save's sizes, or the preview's one.
struct EncodeJob {
    std::vector<Picture> pictures;
    int maxQuality = 0;
    bool progressive = false;
    std::optional<std::size_t> limitBytes;
    // Made true on the user-interface thread once the result is no longer
    // wanted: the search and the encode give up early, and nothing is handed back.
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
};

// What came of one picture of a job: the picture handed back, and its file or
// the failure its encode raised.
struct EncodedPicture {
    Picture picture;
    EncodedTarget encoded;
    std::exception_ptr failure;
};

// What came of a job: each picture's outcome, in the job's order; or, when the
// job was stopped (EncodeStopped) or could not be carried on, that failure.
struct EncodeOutcome {
    std::vector<EncodedPicture> pictures;
    std::exception_ptr failure;
};

// The encode itself, on any thread; never throws.
EncodeOutcome RunEncodeJob(EncodeJob&& job);

// Encodes target pictures away from the user-interface thread, one at a time,
// in the order given. The real one is EncodeThread; tests use one they run
// themselves.
class EncodeWorker {
public:
    using Done = std::function<void(EncodeOutcome&& outcome)>;
    virtual ~EncodeWorker() = default;
    // Encodes job's picture; done then runs on the user-interface thread with
    // the outcome. A job stopped before its outcome is handed over hands back
    // nothing.
    virtual void encode(EncodeJob job, Done done) = 0;
};

}  // namespace kadrix
