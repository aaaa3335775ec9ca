#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/decode_thread.h"
#include "document/stepping.h"
#include "output/encode_thread.h"
#include "output/output_encoder.h"
#include "program/shell.h"
#include "program/state.h"
#include "settings/settings.h"
#if KADRIX_UPDATE_CHECK
#include "update/update_check.h"
#endif
#include "view/mouse.h"
#include "view/zoom.h"

namespace kadrix {

// The keys the main window acts on, whatever modifiers are held.
enum class Key { Left, Up, Right, Down, ZoomIn, ZoomOut, Escape, Other };

// The main window's handlers: each one hands the parts of the program state it
// concerns to the subsystem that does the work; the window is reached only
// through Shell. docs/commands.md maps every command the user sees to its handler.
// A handler that may run a modal dialog or box holds the stepping while it runs
// (Stepping::Hold), so that a file read meanwhile is shown only after it.
//
// Saves and the preview encode on a worker thread (OutputEncoder); the stepping
// is held while they do, as for a modal box. Every command, Escape among the
// keys, cancels an encode running; pointer work on the view (drags, the wheel)
// and menus opening leave it running, as they change nothing it made.
class App {
public:
    App(Shell& shell, std::string programFolder);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    AppState& state() { return state_; }
    const AppState& state() const { return state_; }
    // Opening and stepping through the folder: what is waited for, what is read ahead.
    const Stepping& stepping() const { return stepping_; }
    // The encode of a save or the preview; tests give it a worker of their own.
    OutputEncoder& encoder() { return encoder_; }

    // Creation of the main window, after its widgets exist: the settings are read
    // from place, then the first of args (the command-line arguments after the
    // program name) is opened.
    void Start(const std::vector<std::string>& args, const SettingsPlace& place);
    void WindowResized();
    // The close of the main window: the settings are written to their file.
    void WindowClosing();
    // Composes the part area of the view for a repaint; canvas covers the view.
    void PaintView(Picture& canvas, Pixel background, const ClientRect& area);

    // The File and Options menus about to open: their entries' enabled states.
    void FileMenuOpening();
    void OptionsMenuOpening();

    void ViewHelp();
    void VisitHomePage();
    void ShowAbout();
    void Exit();

    // Reads the file on this thread and shows it (or its failure) before returning.
    void OpenImage(const std::string& path);
    // Reads the file on the worker thread; it is shown when read.
    void BeginOpenImage(const std::string& path);
    void OpenWithDialog();
    void PasteFromClipboard();
    void SaveAs();
    void AutoSave();
    void ShowPreview();
    void RotateLeft();
    void RotateRight();
    void FitToWindow();
    void ShowTrueSize();
    // Wheel rotation in units of 120 a notch, positive away from the user.
    void MouseWheel(std::int32_t delta);
    void WheelNotchAway();    // zoom out
    void WheelNotchToward();  // zoom in
    void StepToNextFile();
    void StepToPreviousFile();
    // A key pressed, and auto-repeated while it is held down; then its release.
    void KeyDown(Key key);
    void KeyUp(Key key);

    // Mouse on the client area; Qt's events translated.
    void MouseDown(std::int32_t x, std::int32_t y);
    void MouseMove(ButtonsAndKeys shift, std::int32_t x, std::int32_t y);
    void MouseUp();

    void ShowSettings();
    // The Settings dialog's OK, as the dialog runs it.
    std::string SettingsDialogOk(const std::string& scale, const std::string& step, const std::string& quality);

#if KADRIX_UPDATE_CHECK
    void CheckForUpdate();
#endif
    void EditSizeLimit();
    void ShowFramePosition();

    // "More sizes...": the sizes saves write beside the target size.
    void ChooseMoreSizes();
    // Open Recent's entry at index (0 the most recent); "Clear List".
    void OpenRecentFile(std::size_t index);
    void ClearRecentFiles();
    // Says in the status bar whether a save would enlarge the picture's pixels
    // (the frame is painted in the warning colour then too). The window calls it
    // after every handler, so that it follows each drag, zoom, turn and size
    // change; the panel is set only when its text changes.
    void ShowEnlargement();

    void ChoosePresetSize(Component entry);
    void UseImageSize();
    void ChooseOtherSize();
    void RotateFrame();
    // OK of the "Set size" dialog with its two texts; true when the dialog closes.
    bool SetSizeDialogOk(const std::string& widthText, const std::string& heightText);

private:
    // A new command: an encode running is cancelled.
    void commandComes();
    // While a first look at a file on its way is painted, keeps a command on the
    // picture to run once the file is shown, and says so.
    bool waitsForPicture(std::function<void()> command);

    Shell& shell_;
    WheelNotches wheel_;
    // What the enlargement warning last said.
    std::string enlargementShown_;
    SettingsPlace settingsPlace_;
#if KADRIX_UPDATE_CHECK
    // The update server's host, read from the environment once, at start.
    std::string updateHost_ = UpdateHost();
#endif
    AppState state_;
    // After the state, which they use; the stepping goes before its worker.
    DecodeThread decodeThread_{shell_};
    Stepping stepping_{state_, shell_, decodeThread_};
    // The encoder goes before its worker, and its hold on the stepping before either.
    EncodeThread encodeThread_{shell_};
    OutputEncoder encoder_{encodeThread_, shell_, shell_, shell_};
    std::optional<Stepping::Hold> encodeHold_;
#if KADRIX_UPDATE_CHECK
    // Last, so that a check still running stops before the state goes.
    UpdateChecker updateChecker_;
#endif
};

}  // namespace kadrix
