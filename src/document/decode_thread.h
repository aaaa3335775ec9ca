#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "document/decode_worker.h"

namespace kadrix {

class UiThread;

// The worker thread that reads the files to show. Results reach the
// user-interface thread through UiThread::postToUiThread. The thread starts with
// the first job; destroying the worker drops the jobs not started and waits for
// the one running, which its stop flag should have ended already.
class DecodeThread final : public DecodeWorker {
public:
    explicit DecodeThread(UiThread& uiThread) : uiThread_(uiThread) {}
    ~DecodeThread() override;
    DecodeThread(const DecodeThread&) = delete;
    DecodeThread& operator=(const DecodeThread&) = delete;

    void decode(DecodeJob job, Done done) override;

private:
    void run();

    UiThread& uiThread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<DecodeJob, Done>> jobs_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace kadrix
