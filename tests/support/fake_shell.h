#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <map>
#include <string>
#include <vector>

#include "program/shell.h"

namespace kadrix {

// Records what core asks of the window system; answers message boxes from a queue.
class FakeShell : public Shell {
public:
    struct Box {
        std::string text, caption;
        BoxIcon icon;
        BoxButtons buttons;
        BoxOwner owner;
    };

    ClientSize client{615, 446};
    std::string caption;
    std::map<int, std::string> status;  // by panel number
    std::map<int, int> panelWidth;
    CursorShape cursor = CursorShape::Arrow;
    int repaints = 0;                      // of the whole client area
    std::vector<ClientRect> areaRepaints;  // of a part, in order
    int invalidations = 0;
    std::vector<Box> boxes;
    std::deque<BoxAnswer> answers;  // empty: every box answers OK
    std::map<Component, bool> enabled;
    std::optional<Picture> clipboard;
    std::vector<bool> busyChanges;
    std::vector<std::string> opened;
    int windowLeft = -1, windowTop = -1, windowWidth = -1, windowHeight = -1;
    int aboutShown = 0;
    std::vector<FileDialogRequest> saveDialogs;
    std::optional<std::string> saveDialogAnswer;
    std::vector<std::pair<Picture, std::string>> previews;
    std::vector<FileDialogRequest> openDialogs;
    std::optional<std::string> openDialogAnswer;
    std::vector<std::pair<int, int>> setSizeDialogAt;
    // What OK is pressed with in the "Set size" dialog, in turn, until one closes
    // it; none left: Cancel.
    std::deque<std::pair<std::string, std::string>> setSizeDialogTexts;
    std::vector<std::pair<int, int>> settingsDialogAt;
    std::vector<std::string> settingsDialogScaleTexts;
    std::vector<SizeLimitSetting> sizeLimitDialogs;
    std::optional<SizeLimitSetting> sizeLimitAnswer;  // nothing: cancelled
    ScreenRect window{0, 0, 700, 500};
    std::vector<ScreenRect> screens{{0, 0, 1920, 1080}};
    int closeRequests = 0;
    // Runs inside every modal dialog and box, as their event loop runs what was
    // posted meanwhile.
    std::function<void()> whileModal;

private:
    void modalRuns() {
        if (whileModal) whileModal();
    }
    std::mutex postedMutex_;
    std::condition_variable postedCame_;
    std::deque<std::function<void()>> posted_;

public:

    ClientSize clientSize() const override { return client; }
    void setCaption(const std::string& text) override { caption = text; }
    void setStatusText(StatusPanel panel, const std::string& text) override { status[int(panel)] = text; }
    void setStatusPanelWidth(StatusPanel panel, int width) override { panelWidth[int(panel)] = width; }
    std::vector<std::string> passingNotes;
    void showPassingNote(const std::string& text) override { passingNotes.push_back(text); }
    // Every work note in turn, the empty ones that end them included.
    std::vector<std::string> workNotes;
    void showWorkNote(const std::string& text) override { workNotes.push_back(text); }
    void setCursor(CursorShape shape) override { cursor = shape; }
    void repaintNow() override { ++repaints; }
    void repaintAreaNow(const ClientRect& area) override { areaRepaints.push_back(area); }
    void invalidate() override { ++invalidations; }
    BoxAnswer messageBox(const std::string& text, const std::string& boxCaption, BoxIcon icon, BoxButtons buttons,
                         BoxOwner owner) override;
    void setBusy(bool on) override { busyChanges.push_back(on); }
    void setItemEnabled(Component item, bool on) override { enabled[item] = on; }
    std::map<Component, std::string> itemCaptions;
    std::map<Component, bool> visible;
    void setItemCaption(Component item, const std::string& text) override { itemCaptions[item] = text; }
    void setItemVisible(Component item, bool on) override { visible[item] = on; }
    // The "More sizes" dialog: what it was shown with; then Add with each of
    // moreSizesTyped in turn, and, unless moreSizesCancel, OK with what it shows,
    // changed by moreSizesToggle (the check marks of those sizes turned over).
    std::vector<MoreSizesRequest> moreSizesShown;
    std::vector<std::vector<SizeChoice>> moreSizesAfterAdd;  // what each Add gave, refused ones left out
    std::vector<std::string> moreSizesTyped;
    std::vector<OutputSize> moreSizesToggle;
    bool moreSizesCancel = false;
    std::optional<std::vector<SizeChoice>> runMoreSizesDialog(const MoreSizesRequest& request,
                                                              const AddSize& add) override {
        moreSizesShown.push_back(request);
        modalRuns();
        std::vector<SizeChoice> shown = request.sizes;
        for (const std::string& text : moreSizesTyped)
            if (std::optional<std::vector<SizeChoice>> after = add(text, shown)) {
                shown = *after;
                moreSizesAfterAdd.push_back(shown);
            }
        if (moreSizesCancel) return std::nullopt;
        for (SizeChoice& choice : shown)
            for (const OutputSize& size : moreSizesToggle)
                if (choice.size == size) choice.checked = !choice.checked;
        return shown;
    }
    bool clipboardHasImage() const override { return clipboard.has_value(); }
    std::optional<Picture> clipboardImage() const override { return clipboard; }
    void openWithDesktop(const std::string& fileOrUrl) override { opened.push_back(fileOrUrl); }
    void setWindowRect(const ScreenRect& rect) override {
        windowLeft = rect.left;
        windowTop = rect.top;
        windowWidth = rect.width;
        windowHeight = rect.height;
    }
    std::optional<std::string> runOpenDialog(const FileDialogRequest& request) override {
        openDialogs.push_back(request);
        modalRuns();
        return openDialogAnswer;
    }
    std::optional<std::string> runSaveDialog(const FileDialogRequest& request) override {
        saveDialogs.push_back(request);
        modalRuns();
        return saveDialogAnswer;
    }
    void showPreview(const Picture& picture, const std::string& previewCaption) override {
        previews.push_back({picture, previewCaption});
        modalRuns();
    }
    void showAbout() override {
        ++aboutShown;
        modalRuns();
    }
    bool runSetSizeDialog(int dx, int dy, const SetSizeOk& ok) override {
        setSizeDialogAt.push_back({dx, dy});
        modalRuns();
        for (; !setSizeDialogTexts.empty(); setSizeDialogTexts.pop_front())
            if (ok(setSizeDialogTexts.front().first, setSizeDialogTexts.front().second)) {
                setSizeDialogTexts.pop_front();
                return true;
            }
        return false;
    }
    // Records the showing, then lets settingsDialogDrive work the controls; not
    // confirmed unless it says so.
    std::function<bool(const SettingsControls&)> settingsDialogDrive;
    // The places shown; OK is pressed with framePlaceTyped in turn until one closes it.
    std::vector<FramePlace> framePlacesShown;
    std::vector<std::int32_t> frameHeightsShown;
    std::deque<FramePlace> framePlacesTyped;
    bool runFramePositionDialog(const FramePlace& shown, const HeightFor& heightFor, const FramePlaceOk& ok) override {
        framePlacesShown.push_back(shown);
        frameHeightsShown.push_back(heightFor(shown.width));
        modalRuns();
        for (; !framePlacesTyped.empty(); framePlacesTyped.pop_front())
            if (ok(framePlacesTyped.front())) {
                framePlacesTyped.pop_front();
                return true;
            }
        return false;
    }
    bool runSettingsDialog(int dx, int dy, const std::string& scaleText, const SettingsControls& controls) override {
        settingsDialogAt.push_back({dx, dy});
        settingsDialogScaleTexts.push_back(scaleText);
        modalRuns();
        return settingsDialogDrive ? settingsDialogDrive(controls) : false;
    }
    std::optional<SizeLimitSetting> runSizeLimitDialog(const SizeLimitSetting& current) override {
        sizeLimitDialogs.push_back(current);
        modalRuns();
        return sizeLimitAnswer;
    }
    ScreenRect windowRect() const override { return window; }
    std::vector<ScreenRect> screenRects() const override { return screens; }
    void closeMainWindow() override { ++closeRequests; }
    // Tasks posted from any thread wait here until runPosted takes them.
    void postToUiThread(std::function<void()> task) override;
    // Waits up to `seconds` for a posted task and runs it; false when none came.
    bool runPosted(double seconds);
};

}  // namespace kadrix
