// Copied into an installed program's folder and run there: the start of the
// program's core with the settings place main() finds from that folder, a
// picture pasted and auto-saved (encoded on the worker), and the close that writes the settings. Prints
// the settings file and the default folder, one a line; any message the program
// would show goes to stderr and fails the run.
#include <cstdlib>
#include <iostream>

#include "app/app.h"
#include "base/paths.h"
#include "settings/settings.h"
#include "support/fake_shell.h"

int main() {
    using namespace kadrix;
    const auto environment = [](const char* name) -> const char* { return std::getenv(name); };
    const SettingsPlace place = LocateSettings(ProgramFolder(), environment);
    FakeShell shell;
    App app(shell, ProgramFolder());
    try {
        app.Start({}, place);
        app.WindowResized();
        shell.clipboard = Picture(640, 480, MakePixel(90, 120, 150));
        app.Run(Component::PasteFromClipboard);
        app.Run(Component::AutoSave);
        // The save is written once its encode, on the worker thread, hands back.
        while (app.encoder().running())
            if (!shell.runPosted(60)) {
                std::cerr << "the save's encode never came back\n";
                return 1;
            }
        app.WindowClosing();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    for (const FakeShell::Box& box : shell.boxes) std::cerr << box.caption << ": " << box.text << "\n";
    std::cout << place.path << "\n" << place.defaultFolder << "\n";
    return shell.boxes.empty() ? 0 : 1;
}
