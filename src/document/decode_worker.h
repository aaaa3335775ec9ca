#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/file_identity.h"
#include "document/open_image.h"

namespace kadrix {

// One file to read for showing.
struct DecodeJob {
    std::string path;
    bool upright = true;  // ReadOptions::upright
    // Made true on the user-interface thread once the result is no longer
    // wanted: the read gives up early, and nothing is handed back.
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    // The corner of the picture wanted before the read ends (ReadOptions::firstLook).
    std::optional<FirstLookRequest> firstLook;
};

// A file read for showing, with the identity its file had while it was read:
// nothing when it could not be examined or changed during the read.
struct DecodedFile {
    OpenedFile opened;
    std::optional<FileIdentity> identity;
};

// The read itself, on any thread; never throws.
DecodedFile DecodeFile(const DecodeJob& job);

// Reads files away from the user-interface thread, one at a time, in the order
// given. The real one is DecodeThread; core tests use a fake.
class DecodeWorker {
public:
    using Done = std::function<void(DecodedFile&& file)>;
    virtual ~DecodeWorker() = default;
    // Reads job's file; done then runs on the user-interface thread with the
    // result. A job stopped before its result is handed over hands back nothing.
    virtual void decode(DecodeJob job, Done done) = 0;
};

}  // namespace kadrix
