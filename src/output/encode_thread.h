#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "output/encode_worker.h"

namespace kadrix {

class UiThread;

// The worker thread that encodes what saves write and the preview shows, as
// DecodeThread reads files: results reach the user-interface thread through
// UiThread::postToUiThread, the thread starts with the first job, and
// destroying the worker drops the jobs not started and waits for the one
// running, which its stop flag should have ended already.
class EncodeThread final : public EncodeWorker {
public:
    explicit EncodeThread(UiThread& uiThread) : uiThread_(uiThread) {}
    ~EncodeThread() override;
    EncodeThread(const EncodeThread&) = delete;
    EncodeThread& operator=(const EncodeThread&) = delete;

    void encode(EncodeJob job, Done done) override;

private:
    void run();

    UiThread& uiThread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<EncodeJob, Done>> jobs_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace kadrix
