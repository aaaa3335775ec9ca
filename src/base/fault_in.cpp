#include "base/fault_in.h"

#include <sys/mman.h>
#include <unistd.h>

namespace kadrix {
namespace {

// Below this a thread costs about what it saves.
constexpr std::size_t kWorthAThread = 8u << 20;
// Steps of a backward walk: one huge page.
constexpr std::size_t kStep = 2u << 20;

// MADV_POPULATE_WRITE faults pages in as a write would, without writing. A
// kernel without it refuses, and the writer faults the pages in itself.
void FaultIn(char* start, std::size_t bytes) { madvise(start, bytes, MADV_POPULATE_WRITE); }

void FaultIn(const FaultInRegion& region) {
    auto* start = static_cast<char*>(region.start);
    if (!region.backwards) {
        FaultIn(start, region.bytes);
        return;
    }
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    for (std::size_t end = region.bytes; end > 0;) {
        // madvise takes page-aligned starts; a region's start is one.
        const std::size_t from = end > kStep ? (end - kStep) / page * page : 0;
        FaultIn(start + from, end - from);
        end = from;
    }
}

}  // namespace

BackgroundFaultIn::BackgroundFaultIn(FaultInRegion first, FaultInRegion second) noexcept : regions_{first, second} {
    const std::size_t bytes = (first.start ? first.bytes : 0) + (second.start ? second.bytes : 0);
    if (bytes >= kWorthAThread) running_ = pthread_create(&thread_, nullptr, Run, this) == 0;
}

BackgroundFaultIn::~BackgroundFaultIn() {
    if (running_) pthread_join(thread_, nullptr);
}

void* BackgroundFaultIn::Run(void* self) {
    for (const FaultInRegion& region : static_cast<const BackgroundFaultIn*>(self)->regions_)
        if (region.start != nullptr && region.bytes != 0) FaultIn(region);
    return nullptr;
}

}  // namespace kadrix
