#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/about_form.h"
#include "app/main_window.h"
#include "app/settings/settings_form.h"
#include "output/preview_form.h"
#include "view/set_size_form.h"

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

    // The icons are compiled into a static library; its resources need registering.
    Q_INIT_RESOURCE(resources);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Kadrix");

    // QApplication has taken its own options out of argv; the rest are ours, as bytes.
    std::vector<std::string> args(argv + 1, argv + argc);

    kadrix::TForm1 form1(args);
    kadrix::TForm2 form2(form1);
    kadrix::TForm3 form3(form1);
    kadrix::TForm4 form4(&form1);
    kadrix::TForm5 form5(&form1);
    form1.setPreviewWindow(&form4);
    form1.setAboutBox(&form5);

    form1.show();
    return application.exec();
}
