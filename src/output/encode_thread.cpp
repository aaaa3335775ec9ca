#include "output/encode_thread.h"

#include "formats/jpeg_library.h"

namespace kadrix {

EncodeOutcome RunEncodeJob(EncodeJob&& job) {
    EncodeOutcome outcome;
    try {
        outcome.pictures.reserve(job.pictures.size());
        for (Picture& picture : job.pictures) {
            EncodedPicture& one = outcome.pictures.emplace_back();
            // A picture that fails leaves the others to be encoded; a stop ends them all.
            try {
                one.encoded = EncodeTarget(picture, job.maxQuality, job.progressive, job.limitBytes, job.stop.get());
            } catch (const EncodeStopped&) {
                throw;
            } catch (...) {
                one.failure = std::current_exception();
            }
            one.picture = std::move(picture);
        }
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

}  // namespace kadrix
