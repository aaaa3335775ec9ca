#pragma once

#include <string>
#include <vector>

#include "app/shell.h"
#include "app/state.h"
#include "document/folder_list.h"
#include "output/jpeg_codec.h"
#include "view/zoom.h"
#include "view/mouse.h"

namespace kadrix {

class SettingsSource;

// The keys the main window acts on, whatever modifiers are held.
enum class Key { Left, Up, Right, Down, KeypadPlus, KeypadMinus, Other };

// The main window's logic: every handler of TForm1 that decides something lives
// here, working on the program state and reaching the window only through Shell.
class App {
public:
    App(Shell& shell, std::string programFolder);

    AppState& state() { return state_; }
    const AppState& state() const { return state_; }
    Shell& shell() { return shell_; }
    const std::string& programFolder() const { return programFolder_; }

    // Creation of the main window, after its widgets exist. args are the
    // command-line arguments after the program name.
    void FormCreate(const std::vector<std::string>& args, const SettingsSource& settings);
    void FormResize();
    void FormClose();
    // Composes the view area for a repaint.
    void FormPaint(Picture& canvas, Pixel background) const;

    // Menu-open handlers of the File and Options menus.
    void N4Click();
    void N3Click();

    void N11Click();        // View help...
    void Homepage1Click();  // Visit home page
    void N12Click();        // About...
    void Esc1Click();       // Exit

    // Opens a picture file by its extension and shows it; reports its own failures
    // except those of JPEG and BMP files, which reach the default error report.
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

    // The one way to change the target size: frame at the origin in that size.
    void SetTargetSize(std::int32_t width, std::int32_t height);
    // A preset Size entry: checks it, sets its size and remembers its number.
    void SizePresetClick(Component entry);
    void N21Click();          // Image size
    void OwnSizeItemClick();  // Other size...
    void N7Click();           // Rotate frame
    // OK of the "Set size" dialog with its two texts; true when the dialog closes.
    bool SetSizeDialogOk(const std::string& widthText, const std::string& heightText);

    // TargetWidth x TargetHeight into the frame, the aspect ratio and status panel 0.
    void ApplyTargetSize();
    // Radio check of one Size entry; the others lose theirs.
    void CheckSizeItem(Component item);

    // The open dialog's filter: five choices, the first preselected.
    static constexpr const char* kOpenFilter =
        "All accessible (*.bmp, *jpg, *jpeg, *gif, *png)|*.BMP;*.JPG;*.JPEG;*.GIF;*.PNG|BMP (*.bmp)|*.BMP|"
        "JPEG (*.jpg, *.jpeg)|*.JPG;*.JPEG|GIF (*.gif)|*.GIF|PNG (*.png)|*.PNG";

    static std::string CurrentSizeText(std::int32_t width, std::int32_t height);

    const PathCollator& collator() const { return collator_; }
    // The one JPEG codec object: it decodes opened JPEG files and encodes saved ones.
    JpegCodec& JpegImage() { return jpegImage_; }

private:
    Shell& shell_;
    PathCollator collator_;
    JpegCodec jpegImage_;
    WheelNotches wheel_;
    std::string programFolder_;
    AppState state_;
};

}  // namespace kadrix
