/*
 * Runs the update check from the menu entry to the message box. CheckForUpdate disables the entry
 * and starts a worker thread, which fetches and reads the answer and posts the result to the
 * user-interface thread. The entry stays disabled until ReportUpdateResult runs, so the report
 * callback has to lead there.
 */
#include "update/update_check.h"

#include "base/translation.h"
#include "program/build_config.h"
#include "program/shell.h"

namespace kadrix {

UpdateChecker::~UpdateChecker() {
    // Set before the join so that a running fetch ends early instead of holding up destruction
    // until its time-outs.
    stop_ = true;
    finish();
}

// Waits without setting stop_, so a caller that wants the fetch cut short sets it first.
void UpdateChecker::finish() {
    if (worker_.joinable()) worker_.join();
}

void UpdateChecker::start(UiThread& uiThread, UpdateRequest request, std::function<void(const UpdateResult&)> report) {
    // Assigning to a std::thread that is still joinable would terminate the program, so the
    // previous worker is joined first.
    finish();
    stop_ = false;
    // The worker owns its request and buffer; only the posted result crosses over.
    worker_ = std::thread([this, &uiThread, request = std::move(request), report = std::move(report)] {
        const UpdateResult result = ReadUpdateAnswer(FetchUpdateAnswer(request, stop_));
        // A stopped fetch returns too, with whatever had arrived, so the flag is tested again
        // before posting.
        if (!stop_) uiThread.postToUiThread([report, result] { report(result); });
    });
}

void CheckForUpdate(MainWindowFrame& window, UiThread& uiThread, UpdateChecker& checker, const std::string& host,
                    std::function<void(const UpdateResult&)> report) {
    window.setItemEnabled(Component::CheckForUpdate, false);
    checker.start(uiThread, UpdateRequest{host}, std::move(report));
}

void ReportUpdateResult(std::string& newVersionText, Dialogs& dialogs, Desktop& desktop, MainWindowFrame& window,
                        const UpdateResult& result) {
    switch (result.outcome) {
        case UpdateOutcome::NoNewerVersion:
            newVersionText = result.versionText;
            dialogs.messageBox(Translated("No new versions"), "Kadrix", BoxIcon::Information, BoxButtons::Ok,
                               BoxOwner::MainWindow);
            break;
        case UpdateOutcome::NewerVersion:
            newVersionText = result.versionText;
            // Two sentences, a blank line between them.
            if (dialogs.messageBox(Filled(Translated("New version {1} is available."), {newVersionText}) + "\r\r" +
                                       Translated("Would you like to visit the Kadrix website now?"),
                                   "Kadrix", BoxIcon::Question, BoxButtons::YesNo,
                                   BoxOwner::MainWindow) == BoxAnswer::Yes)
                desktop.openWithDesktop(kHomePageUrl);
            break;
        // newVersionText keeps its earlier value here.
        case UpdateOutcome::NoAnswer:
            dialogs.messageBox(Translated("Connection fail"), "Kadrix", BoxIcon::Information, BoxButtons::Ok,
                               BoxOwner::MainWindow);
            break;
    }
    window.setItemEnabled(Component::CheckForUpdate, true);
}

}  // namespace kadrix
