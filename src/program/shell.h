#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "program/components.h"
#include "base/cursor_shape.h"
#include "base/picture.h"
#include "program/size_limit_setting.h"
#include "program/view_state.h"

namespace kadrix {

enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxButtons { Ok, YesNo };
enum class BoxOwner { None, MainWindow, ActiveDialog };
enum class BoxAnswer { Ok, Yes, No };

// One of the file dialogs: its filter as "description|patterns|description|...",
// patterns separated by ";", the folder it starts in and the file name it shows.
struct FileDialogRequest {
    std::string filter;
    std::string initialFolder;
    std::string fileName;
};

// A rectangle in screen coordinates.
struct ScreenRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// Everything core asks of the window system. The Qt layer implements it for real;
// tests use a recording fake.
class Shell {
public:
    virtual ~Shell() = default;

    // The main window's client area, read afresh at every call.
    virtual ClientSize clientSize() const = 0;
    // Caption of the main window. The application's own title is always "Kadrix".
    virtual void setCaption(const std::string& text) = 0;
    virtual void setStatusText(int panel, const std::string& text) = 0;
    virtual void setStatusPanelWidth(int panel, int width) = 0;
    virtual void setCursor(CursorShape shape) = 0;
    // Paint the whole client area before returning.
    virtual void repaintNow() = 0;
    // Paint the client pixels inside area before returning; the rest stays as it
    // was last painted.
    virtual void repaintAreaNow(const ClientRect& area) = 0;
    // Mark the whole client area for painting when the window next paints.
    virtual void invalidate() = 0;

    virtual BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon, BoxButtons buttons,
                                 BoxOwner owner) = 0;

    // The busy pointer over the whole program while a long operation runs.
    virtual void setBusy(bool busy) = 0;
    // The Settings dialog's scale field; nothing while that dialog does not exist.
    virtual void setSettingsScaleField(const std::string& text) = 0;

    virtual void setItemEnabled(Component item, bool enabled) = 0;
    virtual bool clipboardHasImage() const = 0;
    // A copy of the clipboard's image as true colour; nothing when it offers none.
    virtual std::optional<Picture> clipboardImage() const = 0;

    // Hand a file or an address to the desktop; the outcome is not examined.
    virtual void openWithDesktop(const std::string& fileOrUrl) = 0;

    // Moves and sizes the main window (outer rectangle, screen coordinates).
    virtual void setWindowLeft(int left) = 0;
    virtual void setWindowTop(int top) = 0;
    virtual void setWindowWidth(int width) = 0;
    virtual void setWindowHeight(int height) = 0;
    // The main window's outer rectangle; while minimised, the one it has when restored.
    virtual ScreenRect windowRect() const = 0;
    // The screens' rectangles, the primary screen first.
    virtual std::vector<ScreenRect> screenRects() const = 0;

    // The open dialog, one file; the chosen path, or nothing when cancelled.
    virtual std::optional<std::string> runOpenDialog(const FileDialogRequest& request) = 0;

    // The save dialog: default extension "jpg", asks before replacing a file.
    virtual std::optional<std::string> runSaveDialog(const FileDialogRequest& request) = 0;
    // The preview window, modal, showing picture with caption and tooltip.
    virtual void showPreview(const Picture& picture, const std::string& caption) = 0;

    virtual void showAbout() = 0;
    // The "Set size" dialog, modal, at the main window's outer corner + (dx, dy).
    virtual void showSetSizeDialog(int dx, int dy) = 0;
    // The "Size limit" dialog, modal, showing current; what it shows at OK, or
    // nothing when cancelled.
    virtual std::optional<SizeLimitSetting> runSizeLimitDialog(const SizeLimitSetting& current) = 0;
    // The "Settings" dialog, modal, at the main window's outer corner + (dx, dy).
    virtual void showSettingsDialog(int dx, int dy) = 0;
    virtual void closeMainWindow() = 0;
    // Runs task on the user-interface thread once it is idle; safe to call from
    // any thread. A task still pending when the main window goes is dropped.
    virtual void postToUiThread(std::function<void()> task) = 0;
};

// The default error report: the text with its full stop, caption "Kadrix", error icon, OK.
void ShowErrorReport(Shell& shell, const std::string& text);

// Shows the busy pointer for as long as it lives.
class BusyCursor {
public:
    explicit BusyCursor(Shell& shell) : shell_(shell) { shell_.setBusy(true); }
    ~BusyCursor() { shell_.setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    Shell& shell_;
};

// Runs one handler; a failure it raises ends it and is shown in the default
// error report, so no exception leaves an event handler.
template <class Handler>
void RunHandler(Shell& shell, Handler&& handler);

}  // namespace kadrix

#include "program/guard.inl"
