#pragma once

#include <pthread.h>

#include <cstddef>

namespace kadrix {

// Faults a large fresh buffer's pages in on a thread of its own while the
// caller goes on to fill it, so that the kernel's work of providing zeroed
// pages runs on another core instead of interrupting the writer. Only page
// tables change: contents are left alone, so the owner may write at the same
// time. Small buffers, and a system that gives no thread, get no thread; the
// writer then faults the pages in itself as before.
class BackgroundFaultIn {
public:
    BackgroundFaultIn(void* start, std::size_t bytes) noexcept;
    ~BackgroundFaultIn();  // waits for the thread: the buffer must outlive this
    BackgroundFaultIn(const BackgroundFaultIn&) = delete;
    BackgroundFaultIn& operator=(const BackgroundFaultIn&) = delete;

private:
    static void* Run(void* self);

    void* start_;
    std::size_t bytes_;
    pthread_t thread_{};
    bool running_ = false;
};

}  // namespace kadrix
