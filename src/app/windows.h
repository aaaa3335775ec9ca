#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/about_form.h"
#include "app/main_window.h"
#include "output/preview_form.h"
#include "settings/settings_form.h"
#include "view/set_size_form.h"

namespace kadrix {

// The program's five windows. The dialogs are children of the main window and
// go first when this is destroyed.
struct Windows {
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm4> form4;
    std::unique_ptr<TForm5> form5;
};

// Creates the windows in start-up order (the main window first, running its
// creation handler with args and the settings file at `settings`) and wires the
// dialogs to it. Tests pass hooks for the desktop.
Windows CreateWindows(const std::vector<std::string>& args, const SettingsPlace& settings, DesktopHooks hooks = {});

}  // namespace kadrix
