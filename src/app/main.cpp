#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/quit_signals.h"
#include "base/paths.h"
#include "base/translation.h"
#include "program/build_config.h"

namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// TRANSLATORS: --help and --version are typed as they are; keep the lines under
// 80 characters.
constexpr const char* kUsage = kadrix::Translatable(
    "Usage: kadrix [picture]\n"
    "       kadrix --help | --version\n"
    "\n"
    "Opens a window to crop a photo to an exact small pixel size and save it as a JPEG.\n"
    "picture, a JPEG, PNG, GIF, BMP, HEIC/HEIF, AVIF or WebP file, is opened at start.\n"
    "Only the first argument counts, and it is always a file name unless it is exactly\n"
    "--help or --version.\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n");

// Exit status 1 when the text could not be written (a closed or full output).
int Print(const std::string& text) { return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1; }

// Messages in the user's language, from the catalogues beside the program or
// in the install prefix's share/locale/.
void UseUserLanguage() {
    kadrix::UseMessageLanguage(kadrix::LocaleFolder(kadrix::ProgramFolder(), kadrix::kLocaleFromProgram));
}

}  // namespace

int main(int argc, char** argv) {
    UseUserLanguage();
    // Only a first argument that is exactly one of these two is an option; they
    // need no display.
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) return Print(kadrix::Translated(kUsage));
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) return Print("Kadrix " KADRIX_VERSION "\n");

    // Without a display Qt would abort with a long diagnostic; one line says more.
    if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        std::fputs(kadrix::Translated("kadrix: no display to open a window on (DISPLAY is not set)\n").c_str(), stderr);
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
    // Qt has set every locale category from the environment. Numbers the program
    // writes or reads (set.ini, file names) keep the C locale's form; messages
    // follow the user's language, and so do Qt's own texts (the buttons of the
    // file dialogs and message boxes) where Qt's catalogue of it is installed.
    std::setlocale(LC_NUMERIC, "C");
    UseUserLanguage();
    QTranslator qtTexts;
    const std::string language = kadrix::MessageLanguage();
    if (!language.empty() && qtTexts.load(QString::fromStdString("qtbase_" + language),
                                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QApplication::setApplicationName("Kadrix");
    // Desktops match the window to its installed desktop entry by this name.
    QGuiApplication::setDesktopFileName(KADRIX_APP_ID);

    const auto environment = [](const char* name) -> const char* { return std::getenv(name); };
    kadrix::MainWindow window(args, kadrix::LocateSettings(kadrix::ProgramFolder(), environment));
    // A logout, systemctl or Ctrl+C closes the window as the user would, so
    // that set.ini is written.
    kadrix::QuitSignals quitSignals(window);
    window.show();
    return application.exec();
}
