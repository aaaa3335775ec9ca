#pragma once

#include <exception>
#include <new>

#include "base/error.h"

namespace kadrix {

template <class Handler>
void RunHandler(Shell& shell, Handler&& handler) {
    try {
        handler();
    } catch (const UserError& e) {
        ShowErrorReport(shell, e.what());
    } catch (const std::bad_alloc&) {
        ShowErrorReport(shell, "Out of memory");
    } catch (const std::exception& e) {
        ShowErrorReport(shell, e.what());
    }
}

}  // namespace kadrix
