#include "output/encode_thread.h"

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

}  // namespace kadrix
