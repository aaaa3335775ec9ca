/*
 * Builds the main window first, then four more windows that are given its address, and hands it
 * plain pointers to them. The returned struct keeps ownership, so those pointers hold only while
 * it lives.
 */
#include "app/windows.h"

namespace kadrix {

Windows CreateWindows(const std::vector<std::string>& args, const SettingsPlace& settings, DesktopHooks hooks) {
    Windows w;
    w.form1 = std::make_unique<TForm1>(args, settings, std::move(hooks));
    // Refers to the heap object, not to w, so the callback below stays valid when w is handed to
    // the caller.
    TForm1& form1 = *w.form1;
    const AppState& s = form1.app().state();
    w.form2 = std::make_unique<TForm2>(&form1, s.OtherWidth, s.OtherHeight,
                                       [&form1](const std::string& width, const std::string& height) {
                                           bool close = false;
                                           form1.guardedCommand([&] { close = form1.app().SetSizeDialogOk(width, height); });
                                           return close;
                                       });
    w.form3 = std::make_unique<TForm3>(&form1, SettingsDialogFields(s), form1);
    w.form4 = std::make_unique<TForm4>(&form1);
    w.form5 = std::make_unique<TForm5>(&form1);
    form1.setSetSizeDialog(w.form2.get());
    form1.setSettingsDialog(w.form3.get());
    form1.setPreviewWindow(w.form4.get());
    form1.setAboutBox(w.form5.get());
    return w;
}

}  // namespace kadrix
