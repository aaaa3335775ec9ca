#include "base/fault_in.h"

#include <sys/mman.h>

namespace kadrix {
namespace {

// Below this a thread costs about what it saves.
constexpr std::size_t kWorthAThread = 8u << 20;

}  // namespace

BackgroundFaultIn::BackgroundFaultIn(void* start, std::size_t bytes) noexcept : start_(start), bytes_(bytes) {
    if (start != nullptr && bytes >= kWorthAThread) running_ = pthread_create(&thread_, nullptr, Run, this) == 0;
}

BackgroundFaultIn::~BackgroundFaultIn() {
    if (running_) pthread_join(thread_, nullptr);
}

void* BackgroundFaultIn::Run(void* self) {
    const auto* job = static_cast<const BackgroundFaultIn*>(self);
    // Front to back, the order in which decoders write. A kernel without
    // MADV_POPULATE_WRITE refuses it, and the writer faults the pages itself.
    madvise(job->start_, job->bytes_, MADV_POPULATE_WRITE);
    return nullptr;
}

}  // namespace kadrix
