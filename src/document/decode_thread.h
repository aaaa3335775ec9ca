#pragma once

#include "document/decode_worker.h"
#include "program/job_thread.h"

namespace kadrix {

// The worker thread that reads the files to show (a JobThread).
class DecodeThread final : public DecodeWorker {
public:
    explicit DecodeThread(UiThread& uiThread)
        : thread_(uiThread, [](DecodeJob&& job) { return DecodeFile(job); }) {}

    void decode(DecodeJob job, Done done) override { thread_.run(std::move(job), std::move(done)); }

private:
    JobThread<DecodeJob, DecodedFile> thread_;
};

}  // namespace kadrix
