#include "app/app.h"

#include <new>

#include "base/paths.h"
#include "document/paste.h"
#include "document/rotate_image.h"
#include "output/frame_position.h"
#include "output/preview.h"
#include "output/save.h"
#include "output/size_limit.h"
#include "program/build_config.h"
#include "program/extensions.h"
#include "settings/ini_file.h"
#include "settings/settings.h"
#include "settings/settings_commands.h"
#include "view/display.h"
#include "view/frame_drawing.h"
#include "view/placement.h"
#include "view/target_size.h"

namespace kadrix {

App::App(Shell& shell, std::string programFolder) : shell_(shell) {
    state_.ProgramFolder = std::move(programFolder);
    // Files read while a save or the preview encodes are shown once it is over,
    // as after a modal box.
    encoder_.runningChanged = [this](bool running) {
        if (running && !encodeHold_)
            encodeHold_.emplace(stepping_);
        else if (!running)
            encodeHold_.reset();
    };
}

// An encode still running is cancelled in full, so that the busy pointer and
// its note go with the window and the stepping is let go.
App::~App() { encoder_.cancel(); }

void App::commandComes() { encoder_.cancel(); }

void App::Start(const std::vector<std::string>& args, const SettingsPlace& place) {
    ViewState& v = state_.view;
    state_.target.CheckedSizeItem = ComponentNumber(Component::Size240x320);
    state_.folder.Files.clear();
    state_.folder.Path = "none";
    shell_.setCaption("Kadrix");
    shell_.setStatusText(StatusPanel::FramePosition, FramePositionText(v.FrameLeft, v.FrameTop));
    state_.picture.SourceBitmap = Picture();
    state_.picture.DisplayBitmap = Picture();
    v.ScalePercent = 100;
    // Measured before the stored placement is applied, so the frame can move over
    // the initial view area while no picture is open.
    const ClientSize client = shell_.clientSize();
    v.ScaledWidth = client.width - 1;
    v.ScaledHeight = client.viewHeight();

    settingsPlace_ = place;
    LoadSettings(state_.target, v, state_.output, state_.reading, state_.dialogs, shell_, shell_, ReadSettingsFile(place),
                 place.defaultFolder);
    SeeToUnfinishedSaves(shell_);

    // A file of no known extension is still opened when its bytes name its format.
    if (!args.empty()) BeginOpenImage(args.front());
}

void App::WindowResized() {
    const ClientSize client = shell_.clientSize();
    shell_.setStatusPanelWidth(StatusPanel::Scale, client.width - 228);
    UpdateFitFlags(state_.view, client);
    ClampImageOffset(state_.view, client);
    shell_.repaintNow();
}

void App::WindowClosing() {
    commandComes();
    SaveSettings(state_.target, state_.view, state_.output, state_.reading, state_.dialogs, shell_, settingsPlace_);
}

void App::PaintView(Picture& canvas, Pixel background, const ClientRect& area) {
    const ViewState& v = state_.view;
    PictureState& picture = state_.picture;
    // A pan or a larger window may show display pixels not yet made. Should they
    // not fit in memory, what the display holds is painted and the rest left bare.
    try {
        UpdateDisplay(picture, v, canvas.width(), canvas.height());
    } catch (const std::bad_alloc&) {
    }
    ComposeView(canvas, area, background, picture.Displayed(), v.ImageLeft + picture.DisplayLeft,
                v.ImageTop + picture.DisplayTop, v.FrameLeft, v.FrameTop, v.FrameWidth, v.FrameHeight);
}

void App::FileMenuOpening() { shell_.setItemEnabled(Component::AutoSave, state_.output.AutoSaveEnabled); }

void App::OptionsMenuOpening() {
    shell_.setItemEnabled(Component::RotateImage, !state_.picture.SourceBitmap.empty());
    shell_.setItemEnabled(Component::FramePosition, !state_.picture.SourceBitmap.empty());
    shell_.setItemEnabled(Component::PasteFromClipboard, shell_.clipboardHasImage());
}

void App::ViewHelp() {
    commandComes();
    shell_.openWithDesktop(ShippedFile(state_.ProgramFolder, kDataFromProgram, "help.htm"));
}

void App::VisitHomePage() {
    commandComes();
    shell_.openWithDesktop(kHomePageUrl);
}

void App::ShowAbout() {
    commandComes();
    const Stepping::Hold hold(stepping_);
    shell_.showAbout();
}

void App::Exit() {
    commandComes();
    shell_.closeMainWindow();
}

void App::OpenImage(const std::string& path) {
    commandComes();
    stepping_.openNow(path);
}

void App::BeginOpenImage(const std::string& path) {
    commandComes();
    stepping_.open(path);
}

void App::OpenWithDialog() {
    commandComes();
    const Stepping::Hold hold(stepping_);
    DialogMemory& memory = state_.dialogs;
    FileDialogRequest request{OpenDialogFilter(), memory.OpenDir, memory.OpenDialogFileName};
    if (const auto path = shell_.runOpenDialog(request)) {
        memory.OpenDialogFileName = *path;
        BeginOpenImage(*path);
    }
}

void App::PasteFromClipboard() {
    commandComes();
    // The pasted picture is the later command: a file still on its way must not cover it.
    if (shell_.clipboardHasImage()) stepping_.giveUp();
    kadrix::PasteFromClipboard(state_.picture, state_.view, shell_);
}

void App::SaveAs() {
    commandComes();
    const Stepping::Hold hold(stepping_);
    kadrix::SaveAs(state_.picture, state_.view, state_.target, state_.JpegImage, state_.output, state_.dialogs, shell_,
                   shell_, encoder_);
}

void App::AutoSave() {
    commandComes();
    const Stepping::Hold hold(stepping_);
    kadrix::AutoSave(state_.picture, state_.view, state_.target, state_.JpegImage, state_.output, state_.dialogs,
                     shell_, shell_, encoder_);
}

void App::ShowPreview() {
    commandComes();
    const Stepping::Hold hold(stepping_);
    kadrix::ShowPreview(state_.picture, state_.view, state_.target, state_.output, state_.JpegImage.progressive(),
                        shell_, encoder_);
}

void App::RotateLeft() {
    commandComes();
    RotateImage(state_.picture, state_.view, shell_, shell_, Turn::Left);
}

void App::RotateRight() {
    commandComes();
    RotateImage(state_.picture, state_.view, shell_, shell_, Turn::Right);
}

void App::FitToWindow() {
    commandComes();
    kadrix::FitToWindow(state_.picture, state_.view, shell_, shell_);
}

void App::ShowTrueSize() {
    commandComes();
    kadrix::ShowTrueSize(state_.picture, state_.view, shell_, shell_);
}

void App::WheelNotchAway() { ZoomOut(state_.picture, state_.view, shell_, shell_); }

void App::WheelNotchToward() { ZoomIn(state_.picture, state_.view, shell_, shell_); }

void App::MouseWheel(std::int32_t delta) {
    for (std::int32_t n = wheel_.add(delta); n != 0; n += n > 0 ? -1 : 1) {
        if (n > 0)
            WheelNotchAway();
        else
            WheelNotchToward();
    }
}

void App::StepToNextFile() {
    commandComes();
    stepping_.step(1, false);
}

void App::StepToPreviousFile() {
    commandComes();
    stepping_.step(-1, false);
}

void App::KeyDown(Key key) {
    commandComes();
    switch (key) {
        case Key::Left:
        case Key::Up: stepping_.step(-1, true); break;
        case Key::Right:
        case Key::Down: stepping_.step(1, true); break;
        case Key::ZoomIn: ZoomIn(state_.picture, state_.view, shell_, shell_); break;
        case Key::ZoomOut: ZoomOut(state_.picture, state_.view, shell_, shell_); break;
        default: break;
    }
}

void App::KeyUp(Key key) {
    if (key == Key::Left || key == Key::Up || key == Key::Right || key == Key::Down) stepping_.keyReleased();
}

void App::MouseDown(std::int32_t x, std::int32_t y) { kadrix::MouseDown(state_.view, x, y); }

void App::MouseUp() { kadrix::MouseUp(state_.view); }

void App::MouseMove(ButtonsAndKeys shift, std::int32_t x, std::int32_t y) {
    const ViewState& v = state_.view;
    const MoveOutcome out = kadrix::MouseMove(state_.view, shell_.clientSize(), shift, x, y);
    shell_.setCursor(out.cursor);
    for (int i = 0; i < out.repaintCount; ++i) {
        if (out.changed)
            shell_.repaintAreaNow(*out.changed);
        else
            shell_.repaintNow();
    }
    shell_.setStatusText(StatusPanel::FramePosition, FramePositionText(v.FrameLeft, v.FrameTop));
}

void App::ShowSettings() {
    commandComes();
    const Stepping::Hold hold(stepping_);
    kadrix::ShowSettings(state_.picture, state_.view, state_.output, state_.reading, shell_, shell_, shell_);
    stepping_.readingChanged();
}

std::string App::SettingsDialogOk(const std::string& scale, const std::string& step, const std::string& quality) {
    return kadrix::SettingsDialogOk(state_.picture, state_.view, state_.output, shell_, shell_, scale, step, quality);
}

#if KADRIX_UPDATE_CHECK
void App::CheckForUpdate() {
    commandComes();
    kadrix::CheckForUpdate(shell_, shell_, updateChecker_, updateHost_, [this](const UpdateResult& result) {
        const Stepping::Hold hold(stepping_);
        ReportUpdateResult(state_.NewVersionText, shell_, shell_, shell_, result);
    });
}
#endif

void App::EditSizeLimit() {
    commandComes();
    const Stepping::Hold hold(stepping_);
    kadrix::EditSizeLimit(state_.output, shell_);
}

void App::ShowFramePosition() {
    commandComes();
    const Stepping::Hold hold(stepping_);
    kadrix::ShowFramePosition(state_.picture, state_.view, shell_, shell_, shell_);
}

void App::ChoosePresetSize(Component entry) {
    commandComes();
    kadrix::ChoosePresetSize(state_.target, state_.view, shell_, shell_, entry);
}

void App::UseImageSize() {
    commandComes();
    kadrix::UseImageSize(state_.picture, state_.target, state_.view, shell_, shell_);
}

void App::ChooseOtherSize() {
    commandComes();
    const Stepping::Hold hold(stepping_);
    kadrix::ChooseOtherSize(state_.target, state_.view, shell_, shell_, shell_);
}

void App::RotateFrame() {
    commandComes();
    kadrix::RotateFrame(state_.target, state_.view, shell_, shell_);
}

bool App::SetSizeDialogOk(const std::string& widthText, const std::string& heightText) {
    return kadrix::SetSizeDialogOk(state_.target, state_.view, shell_, shell_, shell_, widthText, heightText);
}

}  // namespace kadrix
