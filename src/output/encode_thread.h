#pragma once

#include "output/encode_worker.h"
#include "program/job_thread.h"

namespace kadrix {

// The worker thread that encodes what saves write and the preview shows (a JobThread).
class EncodeThread final : public EncodeWorker {
public:
    explicit EncodeThread(UiThread& uiThread) : thread_(uiThread, RunEncodeJob) {}

    void encode(EncodeJob job, Done done) override { thread_.run(std::move(job), std::move(done)); }

private:
    JobThread<EncodeJob, EncodeOutcome> thread_;
};

}  // namespace kadrix
