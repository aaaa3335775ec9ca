/*
 * Logs message boxes and answers them from a queue, and passes tasks posted from any thread to the
 * caller of runPosted through a mutex-guarded queue.
 */
#include "support/fake_shell.h"

namespace kadrix {

BoxAnswer FakeShell::messageBox(const std::string& text, const std::string& boxCaption, BoxIcon icon,
                                BoxButtons buttons, BoxOwner owner) {
    boxes.push_back({text, boxCaption, icon, buttons, owner});
    if (whileModal) whileModal();
    // whileModal has already run, so it can still queue this box's answer.
    if (answers.empty()) return buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
    const BoxAnswer a = answers.front();
    answers.pop_front();
    return a;
}

void FakeShell::postToUiThread(std::function<void()> task) {
    {
        const std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(task));
    }
    postedCame_.notify_one();
}

bool FakeShell::runPosted(double seconds) {
    std::function<void()> task;
    {
        std::unique_lock lock(postedMutex_);
        if (!postedCame_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return !posted_.empty(); }))
            return false;
        task = std::move(posted_.front());
        posted_.pop_front();
    }
    // Runs after the lock is released, so the task may itself call postToUiThread.
    task();
    return true;
}

}  // namespace kadrix
