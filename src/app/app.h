#pragma once

#include <string>
#include <vector>

#include "program/shell.h"
#include "program/state.h"
#include "settings/settings.h"
#include "update/update_check.h"
#include "view/mouse.h"
#include "view/zoom.h"

namespace kadrix {


// The keys the main window acts on, whatever modifiers are held.
enum class Key { Left, Up, Right, Down, KeypadPlus, KeypadMinus, Other };

// The main window's handlers: each one calls the subsystem that does the work on
// the program state, which reaches the window only through Shell.
class App {
public:
    App(Shell& shell, std::string programFolder);

    AppState& state() { return state_; }
    const AppState& state() const { return state_; }

    // Creation of the main window, after its widgets exist: the settings are read
    // from place, then the first of args (the command-line arguments after the
    // program name) is opened.
    void FormCreate(const std::vector<std::string>& args, const SettingsPlace& place);
    void FormResize();
    // The close of the main window: the settings are written to their file.
    void FormClose();
    // Composes the part area of the view for a repaint; canvas covers the view.
    void FormPaint(Picture& canvas, Pixel background, const ClientRect& area);

    // Menu-open handlers of the File and Options menus.
    void N4Click();
    void N3Click();

    void N11Click();        // View help...
    void Homepage1Click();  // Visit home page
    void N12Click();        // About...
    void Esc1Click();       // Exit

    void OpenImage(const std::string& path);
    void N5Click();   // Open...
    void N15Click();  // Paste from clipboard
    void N6Click();   // Save As...
    void N20Click();  // AutoSave
    void N13Click();  // Preview...
    void Left1Click();
    void Right1Click();
    void Image1Click();  // Adjust size
    void Image2Click();  // True size
    // Wheel rotation in units of 120 a notch, positive away from the user.
    void FormMouseWheel(std::int32_t delta);
    void FormMouseWheelUp();    // one notch away from the user: zoom out
    void FormMouseWheelDown();  // one notch toward the user: zoom in
    void NextFile1Click();
    void PreviousFile1Click();
    void FormKeyDown(Key key);

    // Mouse on the client area; Qt's events translated.
    void FormMouseDown(std::int32_t x, std::int32_t y);
    void FormMouseMove(ShiftState shift, std::int32_t x, std::int32_t y);
    void FormMouseUp();

    void N9Click();  // Settings...
    // The Settings dialog's controls.
    void CheckBox1Click(bool checked);
    void Edit4Change(const std::string& text);
    void Button3Click();
    std::string SettingsDialogOk(const std::string& scale, const std::string& step, const std::string& quality);

    void N16Click();        // Check for update
    void SizeLimitClick();  // Size limit...

    void SizePresetClick(Component entry);
    void N21Click();          // Image size
    void OwnSizeItemClick();  // Other size...
    void N7Click();           // Rotate frame
    // OK of the "Set size" dialog with its two texts; true when the dialog closes.
    bool SetSizeDialogOk(const std::string& widthText, const std::string& heightText);

private:
    Shell& shell_;
    WheelNotches wheel_;
    SettingsPlace settingsPlace_;
    AppState state_;
    // Last, so that a check still running stops before the state goes.
    UpdateChecker updateChecker_;
};

}  // namespace kadrix
