#include "support/fake_shell.h"

namespace kadrix {

BoxAnswer FakeShell::messageBox(const std::string& text, const std::string& boxCaption, BoxIcon icon,
                                BoxButtons buttons, BoxOwner owner) {
    boxes.push_back({text, boxCaption, icon, buttons, owner});
    if (answers.empty()) return buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
    const BoxAnswer a = answers.front();
    answers.pop_front();
    return a;
}

}  // namespace kadrix
