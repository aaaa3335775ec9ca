#pragma once

#include <atomic>
#include <exception>
#include <thread>
#include <utility>

namespace kadrix::jpeg {

// Runs a split decode's other part on a thread of its own until join(): its
// result and its failure are kept, and a failure is made known through
// `failed` at once, so that the part on the calling thread stops.
class PartThread {
public:
    template <typename Work>
    PartThread(Work work, std::atomic<bool>& failed)
        : thread_([this, work = std::move(work), &failed]() mutable {
              try {
                  done_ = work();
              } catch (...) {
                  failure_ = std::current_exception();
                  failed = true;
              }
          }) {}
    ~PartThread() { join(); }
    PartThread(const PartThread&) = delete;
    PartThread& operator=(const PartThread&) = delete;

    // Whether the work did its part.
    bool join() {
        if (thread_.joinable()) thread_.join();
        return done_;
    }
    // After join.
    std::exception_ptr failure() const { return failure_; }

private:
    bool done_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace kadrix::jpeg
