#pragma once

#include <exception>

#include "base/error.h"

namespace kadrix {

template <class Handler>
void RunHandler(Dialogs& dialogs, Handler&& handler) {
    try {
        handler();
    } catch (const std::exception&) {
        ShowErrorReport(dialogs, FailureText(std::current_exception()));
    }
}

}  // namespace kadrix
