#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cursor_shape.h"
#include "base/picture.h"
#include "program/components.h"
#include "program/frame_place.h"
#include "program/output_size.h"
#include "program/size_limit_setting.h"
#include "program/view_state.h"

namespace kadrix {

// What core asks of the window system, one interface a concern; Shell is all of
// them. A function takes the parts it uses, so its signature shows what of the
// window it can touch. The Qt layer implements them for real; tests use a
// recording fake.

enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxButtons { Ok, YesNo };
enum class BoxOwner { None, MainWindow, ActiveDialog };
enum class BoxAnswer { Ok, Yes, No };

// The three panels of the status bar, left to right, and the warning that a save
// would enlarge the picture's pixels, at the right end of the middle one.
enum class StatusPanel { TargetSize = 0, Scale = 1, FramePosition = 2, Enlargement = 3 };

// One of the file dialogs: its filter as "description|patterns|description|...",
// patterns separated by ";", the folder it starts in and the file name it shows.
struct FileDialogRequest {
    std::string filter;
    std::string initialFolder;
    std::string fileName;
    // Whether the save dialog asks before a file of the chosen name is replaced;
    // off where the program asks about that file among others itself.
    bool askBeforeReplacing = true;
};

// A size of the "More sizes" dialog and its check box.
struct SizeChoice {
    OutputSize size;
    bool checked = false;
    friend bool operator==(const SizeChoice&, const SizeChoice&) = default;
};

// What the "More sizes" dialog shows: a line above the sizes, the sizes, and a
// line under them (none when empty).
struct MoreSizesRequest {
    std::string heading;
    std::vector<SizeChoice> sizes;
    std::string note;
};

// A rectangle in screen coordinates.
struct ScreenRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The client area, where the picture and the frame are painted.
class ViewPort {
public:
    virtual ~ViewPort() = default;
    // The main window's client area, read afresh at every call.
    virtual ClientSize clientSize() const = 0;
    virtual void setCursor(CursorShape shape) = 0;
    // The busy pointer over the whole program while a long operation runs.
    virtual void setBusy(bool busy) = 0;
    // Paint the whole client area before returning.
    virtual void repaintNow() = 0;
    // Paint the client pixels inside area before returning; the rest stays as it
    // was last painted.
    virtual void repaintAreaNow(const ClientRect& area) = 0;
    // Mark the whole client area for painting when the window next paints.
    virtual void invalidate() = 0;
};

class StatusPanels {
public:
    virtual ~StatusPanels() = default;
    virtual void setStatusText(StatusPanel panel, const std::string& text) = 0;
    virtual void setStatusPanelWidth(StatusPanel panel, int width) = 0;
    // Shows text for a few seconds in the free part of the middle panel, where a
    // screen reader reads it too.
    virtual void showPassingNote(const std::string& text) = 0;
    // Shows text in the same place, for a screen reader too, for as long as the
    // work it tells of runs: until an empty text takes it away or a passing note
    // replaces it.
    virtual void showWorkNote(const std::string& text) = 0;
};

// Message boxes and the program's dialogs, all modal.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon, BoxButtons buttons,
                                 BoxOwner owner) = 0;
    // The open dialog, one file; the chosen path, or nothing when cancelled.
    virtual std::optional<std::string> runOpenDialog(const FileDialogRequest& request) = 0;
    // The save dialog: default extension "jpg", asks before replacing a file.
    virtual std::optional<std::string> runSaveDialog(const FileDialogRequest& request) = 0;
    // The preview window, showing picture with caption and tooltip.
    virtual void showPreview(const Picture& picture, const std::string& caption) = 0;
    virtual void showAbout() = 0;
    // The "Set size" dialog at the main window's outer corner + (dx, dy). OK hands
    // its two texts to ok, which says whether the dialog closes. True when it
    // closed by OK.
    using SetSizeOk = std::function<bool(const std::string& widthText, const std::string& heightText)>;
    virtual bool runSetSizeDialog(int dx, int dy, const SetSizeOk& ok) = 0;
    // The "Size limit" dialog showing current; what it shows at OK, or nothing
    // when cancelled.
    virtual std::optional<SizeLimitSetting> runSizeLimitDialog(const SizeLimitSetting& current) = 0;
    // The "More sizes" dialog. Its Add hands the text typed and the sizes as shown
    // to add, which gives the sizes to show from then on, or nothing when it
    // said why not in a box over the dialog. What it shows at OK, or nothing
    // when cancelled.
    using AddSize = std::function<std::optional<std::vector<SizeChoice>>(const std::string& text,
                                                                         const std::vector<SizeChoice>& shown)>;
    virtual std::optional<std::vector<SizeChoice>> runMoreSizesDialog(const MoreSizesRequest& request,
                                                                      const AddSize& add) = 0;
    // What the Settings dialog's controls do while it is shown; each acts at once.
    struct SettingsControls {
        // A check box, named by its setting's key (kDialogSwitches).
        std::function<void(std::string_view key, bool checked)> switchToggled;
        std::function<void(const std::string& text)> autoFileNameEdited;
        std::function<void()> resetCounterClicked;
        // OK with the three number fields; what the quality field shows afterwards.
        std::function<std::string(const std::string& scale, const std::string& step, const std::string& quality)> ok;
    };
    // The "Settings" dialog at the main window's outer corner + (dx, dy), its scale
    // field showing scaleText. True when it closed by OK.
    virtual bool runSettingsDialog(int dx, int dy, const std::string& scaleText, const SettingsControls& controls) = 0;
    // The "Frame position" dialog showing shown, its height field following its
    // width by heightFor. OK hands the place typed to ok, which says whether the
    // dialog closes. True when it closed by OK.
    using HeightFor = std::function<std::int32_t(std::int32_t width)>;
    using FramePlaceOk = std::function<bool(const FramePlace& place)>;
    virtual bool runFramePositionDialog(const FramePlace& shown, const HeightFor& heightFor,
                                        const FramePlaceOk& ok) = 0;
};

// The desktop around the program: the clipboard and the handler of files and addresses.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool clipboardHasImage() const = 0;
    // A copy of the clipboard's image as true colour; nothing when it offers none.
    virtual std::optional<Picture> clipboardImage() const = 0;
    // Hand a file or an address to the desktop; the outcome is not examined.
    virtual void openWithDesktop(const std::string& fileOrUrl) = 0;
};

// The main window as a whole: its title, its menu entries, its place on the screens.
class MainWindowFrame {
public:
    virtual ~MainWindowFrame() = default;
    // Caption of the main window. The application's own title is always "Kadrix".
    virtual void setCaption(const std::string& text) = 0;
    virtual void setItemEnabled(Component item, bool enabled) = 0;
    // A menu entry whose caption the program sets as it goes (Open Recent's files).
    virtual void setItemCaption(Component item, const std::string& caption) = 0;
    virtual void setItemVisible(Component item, bool visible) = 0;
    // Moves and sizes the main window (outer rectangle, screen coordinates).
    virtual void setWindowRect(const ScreenRect& rect) = 0;
    // The main window's outer rectangle; while minimised, the one it has when restored.
    virtual ScreenRect windowRect() const = 0;
    // The screens' rectangles, the primary screen first.
    virtual std::vector<ScreenRect> screenRects() const = 0;
    virtual void closeMainWindow() = 0;
};

class UiThread {
public:
    virtual ~UiThread() = default;
    // Runs task on the user-interface thread once it is idle; safe to call from
    // any thread. A task still pending when the main window goes is dropped.
    virtual void postToUiThread(std::function<void()> task) = 0;
};

class Shell : public ViewPort, public StatusPanels, public Dialogs, public Desktop, public MainWindowFrame,
              public UiThread {};

// The default error report: the text with its full stop, caption "Kadrix", error icon, OK.
void ShowErrorReport(Dialogs& dialogs, const std::string& text);

// What the default error report says of a failure (a std::exception): its
// text, "Out of memory" for std::bad_alloc.
std::string FailureText(const std::exception_ptr& failure);

// "Scale 45%" after a zoom step or an open, "Scale: 45%" after a scale was set.
enum class ScaleWording { Stepped, Set };
std::string ScaleText(std::int32_t percent, ScaleWording wording);

// "120 48": the frame's top-left corner in client pixels.
std::string FramePositionText(std::int32_t left, std::int32_t top);

// Shows the busy pointer for as long as it lives.
class BusyCursor {
public:
    explicit BusyCursor(ViewPort& view) : view_(view) { view_.setBusy(true); }
    ~BusyCursor() { view_.setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    ViewPort& view_;
};

// Runs one handler; a failure it raises ends it and is shown in the default
// error report, so no exception leaves an event handler.
template <class Handler>
void RunHandler(Dialogs& dialogs, Handler&& handler);

}  // namespace kadrix

#include "program/guard.inl"
