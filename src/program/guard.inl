#pragma once

#include <exception>
#include <new>

#include "base/error.h"

namespace kadrix {

template <class Handler>
void RunHandler(Dialogs& dialogs, Handler&& handler) {
    try {
        handler();
    } catch (const UserError& e) {
        ShowErrorReport(dialogs, e.what());
    } catch (const std::bad_alloc&) {
        ShowErrorReport(dialogs, "Out of memory");
    } catch (const std::exception& e) {
        ShowErrorReport(dialogs, e.what());
    }
}

}  // namespace kadrix
