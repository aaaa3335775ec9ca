#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/commands.h"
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

// The main window's handlers: the commands of the command table (Run), and the
// window's own events, each handing the parts of the program state it concerns
// to the subsystem that does the work; the window is reached only through Shell.
// docs/commands.md maps every command the user sees to its handler.
//
// Saves and the preview encode on a worker thread (OutputEncoder); the stepping
// is held while they do, as for a modal box. Every command, Escape among the
// keys, cancels an encode running; pointer work on the view (drags, the wheel)
// and menus opening leave it running, as they change nothing it made.
class App {
public:
    // Files are read by decodes when given (tests read them at once), else on
    // a thread of the App's own.
    App(Shell& shell, std::string programFolder, DecodeWorker* decodes = nullptr);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    AppState& state() { return state_; }
    const AppState& state() const { return state_; }
    Shell& shell() { return shell_; }
    // Opening and stepping through the folder: what is waited for, what is read ahead.
    Stepping& stepping() { return stepping_; }
    const Stepping& stepping() const { return stepping_; }
    // The encode of a save or the preview; tests give it a worker of their own.
    OutputEncoder& encoder() { return encoder_; }
#if KADRIX_UPDATE_CHECK
    UpdateChecker& updateChecker() { return updateChecker_; }
    const std::string& updateHost() const { return updateHost_; }
#endif

    // Runs a command of the table as its traits say (CommandTraits): a command
    // on the picture waits for a file on its way, an encode running is
    // cancelled, and a command that may run a modal dialog holds the stepping.
    void Run(const Command& command);
    // The command of component (a menu entry or a status bar button).
    void Run(Component component);

    // Creation of the main window, after its widgets exist: the settings are read
    // from place, then the first of args (the command-line arguments after the
    // program name) is opened.
    void Start(const std::vector<std::string>& args, const SettingsPlace& place);
    void WindowResized();
    // The close of the main window: the settings are written to their file.
    void WindowClosing();
    // Composes the part area of the view for a repaint from the display the
    // commands made; canvas covers the view.
    void PaintView(Picture& canvas, Pixel background, const ClientRect& area) const;

    // The File and Options menus about to open: their entries' enabled states.
    void FileMenuOpening();
    void OptionsMenuOpening();

    // A file dropped on the window: read on the worker thread, shown when read.
    void BeginOpenImage(const std::string& path);
    // Wheel rotation in units of 120 a notch, positive away from the user.
    void MouseWheel(std::int32_t delta);
    // A key pressed, and auto-repeated while it is held down; then its release.
    void KeyDown(Key key);
    void KeyUp(Key key);
    // A press and a pointer move over the client area; Qt's events translated.
    void MouseDown(std::int32_t x, std::int32_t y);
    void MouseMove(ButtonsAndKeys held, std::int32_t x, std::int32_t y);
    // Says in the status bar whether a save would enlarge the picture's pixels
    // (the frame is painted in the warning colour then too). The window calls it
    // after every handler, so that it follows each drag, zoom, turn and size
    // change; the panel is set only when its text changes.
    void ShowEnlargement();

private:
    // A new command: an encode running is cancelled.
    void commandComes();
    // While a first look at a file on its way is painted, keeps a command on the
    // picture to run once the file is shown, and says so.
    bool waitsForPicture(std::function<void()> command);

    Shell& shell_;
    WheelNotches wheel_;
    SettingsPlace settingsPlace_;
#if KADRIX_UPDATE_CHECK
    // The update server's host, read from the environment once, at start.
    std::string updateHost_ = UpdateHost();
#endif
    AppState state_;
    std::string enlargementShown_;
    // After the state, which they use; the stepping goes before its worker.
    DecodeThread decodeThread_{shell_};
    Stepping stepping_;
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
