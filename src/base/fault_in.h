#pragma once

#include <pthread.h>

#include <cstddef>

namespace kadrix {

// One stretch of fresh memory to fault in: front to back, the order in which
// a writer fills it, or from its end, to meet a writer coming from the front.
struct FaultInRegion {
    void* start = nullptr;
    std::size_t bytes = 0;
    bool backwards = false;
};

// Faults large fresh buffers in on a thread of its own while the caller goes
// on to fill them, so that the kernel's work of providing zeroed pages runs on
// another core instead of interrupting the writer. Only page tables change:
// contents are left alone, so the owner may write at the same time. Small
// buffers, and a system that gives no thread, get no thread; the writer then
// faults the pages in itself as before. Nothing here throws, so it may be used
// from inside C library callbacks.
class BackgroundFaultIn {
public:
    // Faults in `first`, then `second`.
    explicit BackgroundFaultIn(FaultInRegion first, FaultInRegion second = {}) noexcept;
    ~BackgroundFaultIn();  // waits for the thread: the buffers must outlive this
    BackgroundFaultIn(const BackgroundFaultIn&) = delete;
    BackgroundFaultIn& operator=(const BackgroundFaultIn&) = delete;

private:
    static void* Run(void* self);

    FaultInRegion regions_[2];
    pthread_t thread_{};
    bool running_ = false;
};

}  // namespace kadrix
