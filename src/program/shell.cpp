#include "program/shell.h"

#include "base/error.h"

namespace kadrix {

void ShowErrorReport(Shell& shell, const std::string& text) {
    shell.messageBox(ErrorReportText(text), "Kadrix", BoxIcon::Error, BoxButtons::Ok, BoxOwner::MainWindow);
}

}  // namespace kadrix
