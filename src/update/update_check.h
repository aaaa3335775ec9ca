#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "update/update_answer.h"
#include "update/update_request.h"

namespace kadrix {

struct AppState;
class Shell;

// The update check's one worker thread. The result reaches the user-interface
// thread through Shell::postToUiThread; a check still waiting when this is
// destroyed is stopped and never reported.
class UpdateChecker {
public:
    UpdateChecker() = default;
    ~UpdateChecker();
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    // Starts one check; report runs on the user-interface thread with its result.
    // A check already running is finished (joined) first.
    void start(Shell& shell, UpdateRequest request, std::function<void(const UpdateResult&)> report);

private:
    void finish();

    std::atomic<bool> stop_{false};
    std::thread worker_;
};

// "Check for update": disables the entry and starts the check.
void N16Click(Shell& shell, UpdateChecker& checker, std::function<void(const UpdateResult&)> report);

// The result on the user-interface thread: the box for its code (a newer version
// offers the home page), then the entry is enabled again.
void ReportUpdateResult(AppState& state, Shell& shell, const UpdateResult& result);

}  // namespace kadrix
