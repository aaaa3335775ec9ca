#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "update/update_answer.h"
#include "update/update_request.h"

namespace kadrix {

class Desktop;
class Dialogs;
class MainWindowFrame;
class UiThread;

// The update check's one worker thread. The result reaches the user-interface
// thread through UiThread::postToUiThread; a check still waiting when this is
// destroyed is stopped and never reported.
class UpdateChecker {
public:
    UpdateChecker() = default;
    ~UpdateChecker();
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    // Starts one check; report runs on the user-interface thread with its result.
    // A check already running is finished (joined) first.
    void start(UiThread& uiThread, UpdateRequest request, std::function<void(const UpdateResult&)> report);

private:
    void finish();

    std::atomic<bool> stop_{false};
    std::thread worker_;
};

// "Check for update": disables the entry and starts the check of host.
void CheckForUpdate(MainWindowFrame& window, UiThread& uiThread, UpdateChecker& checker, const std::string& host,
                    std::function<void(const UpdateResult&)> report);

// The result on the user-interface thread: the box for its outcome (a newer
// version offers the home page), then the entry is enabled again. An answer's
// version goes into newVersionText.
void ReportUpdateResult(std::string& newVersionText, Dialogs& dialogs, Desktop& desktop, MainWindowFrame& window,
                        const UpdateResult& result);

}  // namespace kadrix
