#include "update/update_check.h"

#include "program/shell.h"
#include "program/state.h"

namespace kadrix {

UpdateChecker::~UpdateChecker() {
    stop_ = true;
    finish();
}

void UpdateChecker::finish() {
    if (worker_.joinable()) worker_.join();
}

void UpdateChecker::start(Shell& shell, UpdateRequest request, std::function<void(const UpdateResult&)> report) {
    finish();
    stop_ = false;
    // The worker owns its request and buffer; only the posted result crosses over.
    worker_ = std::thread([this, &shell, request = std::move(request), report = std::move(report)] {
        const UpdateResult result = ReadUpdateAnswer(FetchUpdateAnswer(request, stop_));
        if (!stop_) shell.postToUiThread([report, result] { report(result); });
    });
}

void N16Click(Shell& shell, UpdateChecker& checker, std::function<void(const UpdateResult&)> report) {
    shell.setItemEnabled(Component::N16, false);
    checker.start(shell, UpdateRequest{UpdateHost()}, std::move(report));
}

void ReportUpdateResult(AppState& s, Shell& shell, const UpdateResult& result) {
    switch (result.code) {
        case 0:
            s.NewVersionText = result.versionText;
            shell.messageBox("No new versions", "Kadrix", BoxIcon::Information, BoxButtons::Ok, BoxOwner::MainWindow);
            break;
        case 1:
            s.NewVersionText = result.versionText;
            if (shell.messageBox("New version " + s.NewVersionText + " is available.\r\rWould you like to visit the "
                                 "Kadrix website now?",
                                 "Kadrix", BoxIcon::Question, BoxButtons::YesNo,
                                 BoxOwner::MainWindow) == BoxAnswer::Yes)
                shell.openWithDesktop(KADRIX_HOME_PAGE_URL);
            break;
        case 2:
            shell.messageBox("Connection fail", "Kadrix", BoxIcon::Information, BoxButtons::Ok, BoxOwner::MainWindow);
            break;
        default: break;
    }
    shell.setItemEnabled(Component::N16, true);
}

}  // namespace kadrix
