#pragma once

#include <QSize>
#include <functional>
#include <optional>
#include <string>

#include "program/shell.h"

class QAction;
class QDialog;

namespace kadrix {

class MainWindow;

// A message box as core asked for it; what the Qt layer shows, or a test records.
struct BoxRequest {
    std::string text, caption;
    BoxIcon icon;
    BoxButtons buttons;
    BoxOwner owner;
};

// The parts of the desktop that tests replace: modal boxes and the desktop's
// file and address handler.
struct DesktopHooks {
    std::function<BoxAnswer(const BoxRequest&)> messageBox;
    std::function<void(const std::string&)> openWithDesktop;
    // Runs a modal dialog; tests show it without a loop of its own and drive it.
    std::function<void(QDialog&)> runModal;
    std::function<std::optional<std::string>(const FileDialogRequest&)> openDialog;
    std::function<std::optional<std::string>(const FileDialogRequest&)> saveDialog;
};

// Shell on Qt widgets, for the main window MainWindow.
class QtShell : public Shell {
public:
    explicit QtShell(MainWindow& window);

    DesktopHooks hooks;  // empty members use the real desktop

    // How a part of the view that core asks to repaint is repainted.
    enum class Repaints { Parts, Whole };
    // Benchmarks set Whole to measure what a frame drag costs without partial repaints.
    void setRepaints(Repaints repaints) { repaints_ = repaints; }

    // ViewPort
    ClientSize clientSize() const override;
    void setCursor(CursorShape shape) override;
    void setBusy(bool busy) override;
    void repaintNow() override;
    void repaintAreaNow(const ClientRect& area) override;
    void invalidate() override;
    // StatusPanels
    void setStatusText(StatusPanel panel, const std::string& text) override;
    void setStatusPanelWidth(StatusPanel panel, int width) override;
    void showPassingNote(const std::string& text) override;
    void showWorkNote(const std::string& text) override;
    // Dialogs
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon, BoxButtons buttons,
                         BoxOwner owner) override;
    std::optional<std::string> runOpenDialog(const FileDialogRequest& request) override;
    std::optional<std::string> runSaveDialog(const FileDialogRequest& request) override;
    void showPreview(const Picture& picture, const std::string& caption) override;
    void showAbout() override;
    bool runSetSizeDialog(int dx, int dy, const SetSizeOk& ok) override;
    std::optional<SizeLimitSetting> runSizeLimitDialog(const SizeLimitSetting& current) override;
    bool runFramePositionDialog(const FramePlace& shown, const HeightFor& heightFor, const FramePlaceOk& ok) override;
    bool runSettingsDialog(int dx, int dy, const std::string& scaleText, const SettingsControls& controls) override;
    std::optional<std::vector<SizeChoice>> runMoreSizesDialog(const MoreSizesRequest& request,
                                                              const AddSize& add) override;
    // Desktop
    bool clipboardHasImage() const override;
    std::optional<Picture> clipboardImage() const override;
    void openWithDesktop(const std::string& fileOrUrl) override;
    // MainWindowFrame
    void setCaption(const std::string& text) override;
    void setItemEnabled(Component item, bool enabled) override;
    void setItemCaption(Component item, const std::string& caption) override;
    void setItemVisible(Component item, bool visible) override;
    void setWindowRect(const ScreenRect& rect) override;
    ScreenRect windowRect() const override;
    std::vector<ScreenRect> screenRects() const override;
    void closeMainWindow() override;
    // UiThread
    void postToUiThread(std::function<void()> task) override;

    // Sets the outer width and height. Until a window manager frames the window
    // its frame is unknown and taken as none; the size is then set again once
    // the frame is known.
    void resizeOuter(int width, int height);
    // Called as the window is shown, moved or resized: once a window manager's
    // frame around it is known, the outer size asked for before it was known is
    // applied again with the frame taken off.
    void windowMayBeFramed();

private:
    void runModal(QDialog& dialog);

    MainWindow& window_;
    Repaints repaints_ = Repaints::Parts;
    // The outer size last asked for while the frame was unknown, kept only while
    // the window still has the size it was given for it.
    std::optional<QSize> unframedOuter_;
    QSize unframedSize_;
};

}  // namespace kadrix
