#include "program/shell.h"

#include <new>

#include "base/error.h"

namespace kadrix {

void ShowErrorReport(Dialogs& dialogs, const std::string& text) {
    dialogs.messageBox(ErrorReportText(text), "Kadrix", BoxIcon::Error, BoxButtons::Ok, BoxOwner::MainWindow);
}

std::string FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string ScaleText(std::int32_t percent, ScaleWording wording) {
    return (wording == ScaleWording::Stepped ? "Scale " : "Scale: ") + std::to_string(percent) + "%";
}

std::string FramePositionText(std::int32_t left, std::int32_t top) {
    return std::to_string(left) + " " + std::to_string(top);
}

}  // namespace kadrix
