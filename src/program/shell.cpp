#include "program/shell.h"

#include <new>

#include "base/error.h"
#include "base/translation.h"

namespace kadrix {

void ShowErrorReport(Dialogs& dialogs, const std::string& text) {
    dialogs.messageBox(ErrorReportText(text), "Kadrix", BoxIcon::Error, BoxButtons::Ok, BoxOwner::MainWindow);
}

std::string FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return Translated("Out of memory");
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string ScaleText(std::int32_t percent, ScaleWording wording) {
    // TRANSLATORS: the view's scale in the status bar, {1} in per cent; the first
    // while zooming step by step, the second otherwise.
    return Filled(wording == ScaleWording::Stepped ? Translated("Scale {1}%") : Translated("Scale: {1}%"),
                  {std::to_string(percent)});
}

std::string FramePositionText(std::int32_t left, std::int32_t top) {
    return std::to_string(left) + " " + std::to_string(top);
}

}  // namespace kadrix
