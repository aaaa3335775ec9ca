#include "document/decode_thread.h"

namespace kadrix {

DecodedFile DecodeFile(const DecodeJob& job) {
    DecodedFile file;
    const std::optional<FileIdentity> before = IdentityOf(job.path);
    file.opened = ReadForOpening(job.path, ReadOptions{.upright = job.upright,
                                                       .stop = job.stop.get(),
                                                       .firstLook = job.firstLook ? &*job.firstLook : nullptr});
    // A file written to while it was read may hold other pixels by now: such a
    // reading gets no identity, so it is never taken for the file as it is.
    if (before && before == IdentityOf(job.path)) file.identity = before;
    return file;
}

}  // namespace kadrix
