#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "base/paths.h"

namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display Qt would abort with a long diagnostic; one line says more.
    if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "kadrix: no display to open a window on (DISPLAY is not set)\n");
        return 1;
    }

    // The command line is the program's own, whatever its words look like: only the
    // first argument counts, as a file name. Qt sees the program name alone, so it
    // neither takes "-style x" away nor acts on "-reverse".
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    char programName[] = "kadrix";
    char* qtArgv[] = {argc > 0 ? argv[0] : programName, nullptr};
    int qtArgc = 1;

    // The icons are compiled into a static library; its resources need registering.
    Q_INIT_RESOURCE(resources);
    QApplication application(qtArgc, qtArgv);
    QApplication::setApplicationName("Kadrix");
    // Desktops match the window to its installed desktop entry by this name.
    QGuiApplication::setDesktopFileName(KADRIX_APP_ID);

    const auto environment = [](const char* name) -> const char* { return std::getenv(name); };
    kadrix::MainWindow window(args, kadrix::LocateSettings(kadrix::ProgramFolder(), environment));
    window.show();
    return application.exec();
}
