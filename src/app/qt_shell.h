#pragma once

#include <QSize>
#include <functional>
#include <optional>
#include <string>

#include "program/shell.h"

class QAction;
class QDialog;

namespace kadrix {

class TForm1;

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

// Shell on Qt widgets, for the main window TForm1.
class QtShell : public Shell {
public:
    explicit QtShell(TForm1& form);

    DesktopHooks hooks;  // empty members use the real desktop
    // Repaint the whole view where core asks for a part: what a frame drag costs
    // without partial repaints, for benchmarks to compare.
    bool wholeRepaints = false;

    ClientSize clientSize() const override;
    void setCaption(const std::string& text) override;
    void setStatusText(int panel, const std::string& text) override;
    void setStatusPanelWidth(int panel, int width) override;
    void setCursor(CursorShape shape) override;
    void repaintNow() override;
    void repaintAreaNow(const ClientRect& area) override;
    void invalidate() override;
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxIcon icon, BoxButtons buttons,
                         BoxOwner owner) override;
    void setBusy(bool busy) override;
    void setSettingsScaleField(const std::string& text) override;
    void setItemEnabled(Component item, bool enabled) override;
    bool clipboardHasImage() const override;
    std::optional<Picture> clipboardImage() const override;
    void openWithDesktop(const std::string& fileOrUrl) override;
    void setWindowLeft(int left) override;
    void setWindowTop(int top) override;
    void setWindowWidth(int width) override;
    void setWindowHeight(int height) override;
    std::optional<std::string> runOpenDialog(const FileDialogRequest& request) override;
    std::optional<std::string> runSaveDialog(const FileDialogRequest& request) override;
    void showPreview(const Picture& picture, const std::string& caption) override;
    void showAbout() override;
    void showSetSizeDialog(int dx, int dy) override;
    void showSettingsDialog(int dx, int dy) override;
    std::optional<SizeLimitSetting> runSizeLimitDialog(const SizeLimitSetting& current) override;
    ScreenRect windowRect() const override;
    std::vector<ScreenRect> screenRects() const override;
    void closeMainWindow() override;
    void postToUiThread(std::function<void()> task) override;

    void runModal(QDialog& dialog);

    // Called as the window is shown, moved or resized: once a window manager's
    // frame around it is known, the outer size asked for before it was known is
    // applied again with the frame taken off.
    void windowMayBeFramed();

private:
    // Sets the outer width and height, where not 0.
    void resizeOuter(int width, int height);

    TForm1& form_;
    // The outer size last asked for while the frame was unknown (0: none), kept
    // only while the window still has the size it was given for it.
    int unframedWidth_ = 0, unframedHeight_ = 0;
    QSize unframedSize_;
};

}  // namespace kadrix
