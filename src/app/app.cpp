#include "app/app.h"

#include <new>

#include "document/folder_list.h"
#include "document/open_image.h"
#include "document/paste.h"
#include "document/rotate_image.h"
#include "output/preview.h"
#include "output/save.h"
#include "output/size_limit.h"
#include "program/extensions.h"
#include "settings/ini_file.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "base/paths.h"
#include "view/display.h"
#include "view/frame_drawing.h"
#include "view/placement.h"
#include "view/target_size.h"

namespace kadrix {

App::App(Shell& shell, std::string programFolder) : shell_(shell) { state_.ProgramFolder = std::move(programFolder); }

void App::FormCreate(const std::vector<std::string>& args, const SettingsPlace& place) {
    state_.CheckedSizeItem = ComponentNumber(Component::N240x320);
    state_.FolderFiles.clear();
    state_.FolderPath = "none";
    shell_.setCaption("Kadrix");
    shell_.setStatusText(2, std::to_string(state_.view.FrameLeft) + " " + std::to_string(state_.view.FrameTop));
    state_.SourceBitmap = Picture();
    state_.DisplayBitmap = Picture();
    state_.view.ScalePercent = 100;
    // Measured before the stored placement is applied, so the frame can move over
    // the initial view area while no picture is open.
    const ClientSize client = shell_.clientSize();
    state_.view.ScaledWidth = client.width - 1;
    state_.view.ScaledHeight = client.height - 20;

    settingsPlace_ = place;
    LoadSettings(state_, shell_, ReadSettingsFile(place), place.defaultFolder);

    if (!args.empty()) {
        const std::string& path = args.front();
        if (IsImageExtension(LowerExtension(path)))
            OpenImage(path);
        else
            shell_.messageBox("Unsupported format", "Unsupported format", BoxIcon::Information, BoxButtons::Ok,
                              BoxOwner::None);
    }
}

void App::FormResize() {
    const ClientSize client = shell_.clientSize();
    shell_.setStatusPanelWidth(1, client.width - 228);
    UpdateFitFlags(state_.view, client);
    ClampImageOffset(state_.view, client);
    shell_.repaintNow();
}

void App::FormClose() { SaveSettings(state_, shell_, settingsPlace_); }

void App::FormPaint(Picture& canvas, Pixel background, const ClientRect& area) {
    const ViewState& v = state_.view;
    // A pan or a larger window may show display pixels not yet made. Should they
    // not fit in memory, what the display holds is painted and the rest left bare.
    try {
        UpdateDisplay(state_, v, canvas.width(), canvas.height());
    } catch (const std::bad_alloc&) {
    }
    ComposeView(canvas, area, background, state_.Displayed(), v.ImageLeft + state_.DisplayLeft,
                v.ImageTop + state_.DisplayTop, v.FrameLeft, v.FrameTop, v.FrameWidth, v.FrameHeight);
}

void App::N4Click() { shell_.setItemEnabled(Component::N20, state_.AutoSaveEnabled); }

void App::N3Click() {
    shell_.setItemEnabled(Component::Rotateimage1, !state_.SourceBitmap.empty());
    shell_.setItemEnabled(Component::N15, shell_.clipboardHasImage());
}

void App::N11Click() {
    shell_.openWithDesktop(ShippedFile(state_.ProgramFolder, KADRIX_DATA_FROM_PROGRAM, "help.htm"));
}

void App::Homepage1Click() { shell_.openWithDesktop(KADRIX_HOME_PAGE_URL); }

void App::N12Click() { shell_.showAbout(); }

void App::Esc1Click() { shell_.closeMainWindow(); }

void App::OpenImage(const std::string& path) { kadrix::OpenImage(state_, shell_, path); }

void App::N5Click() {
    FileDialogRequest request{kOpenFilter, state_.OpenDir, state_.OpenDialogFileName};
    if (const auto path = shell_.runOpenDialog(request)) {
        state_.OpenDialogFileName = *path;
        OpenImage(*path);
    }
}

void App::N15Click() { PasteFromClipboard(state_, shell_); }

void App::N6Click() { SaveAs(state_, shell_); }

void App::N20Click() { AutoSave(state_, shell_); }

void App::N13Click() { ShowPreview(state_, shell_); }

void App::Left1Click() { RotateImage(state_, shell_, Turn::Left); }

void App::Right1Click() { RotateImage(state_, shell_, Turn::Right); }

void App::Image1Click() { AdjustSize(state_, shell_); }

void App::Image2Click() { TrueSize(state_, shell_); }

void App::FormMouseWheelUp() { ZoomOut(state_, shell_); }

void App::FormMouseWheelDown() { ZoomIn(state_, shell_); }

void App::FormMouseWheel(std::int32_t delta) {
    for (std::int32_t n = wheel_.add(delta); n != 0; n += n > 0 ? -1 : 1) {
        if (n > 0)
            FormMouseWheelUp();
        else
            FormMouseWheelDown();
    }
}

void App::NextFile1Click() {
    if (const auto path = NextFile(state_)) OpenImage(*path);
}

void App::PreviousFile1Click() {
    if (const auto path = PreviousFile(state_)) OpenImage(*path);
}

void App::FormKeyDown(Key key) {
    switch (key) {
        case Key::Left:
        case Key::Up: PreviousFile1Click(); break;
        case Key::Right:
        case Key::Down: NextFile1Click(); break;
        case Key::KeypadPlus: ZoomIn(state_, shell_); break;
        case Key::KeypadMinus: ZoomOut(state_, shell_); break;
        default: break;
    }
}

void App::FormMouseDown(std::int32_t x, std::int32_t y) { kadrix::FormMouseDown(state_.view, x, y); }

void App::FormMouseUp() { kadrix::FormMouseUp(state_.view); }

void App::FormMouseMove(ShiftState shift, std::int32_t x, std::int32_t y) {
    const MoveOutcome out = kadrix::FormMouseMove(state_.view, shell_.clientSize(), shift, x, y);
    shell_.setCursor(out.cursor);
    for (int i = 0; i < out.repaints; ++i) {
        if (out.changed)
            shell_.repaintAreaNow(*out.changed);
        else
            shell_.repaintNow();
    }
    shell_.setStatusText(2, std::to_string(state_.view.FrameLeft) + " " + std::to_string(state_.view.FrameTop));
}

void App::N9Click() { kadrix::N9Click(state_, shell_); }

void App::CheckBox1Click(bool checked) { kadrix::CheckBox1Click(state_, checked); }

void App::Edit4Change(const std::string& text) { kadrix::Edit4Change(state_, text); }

void App::Button3Click() { kadrix::Button3Click(state_, shell_); }

std::string App::SettingsDialogOk(const std::string& scale, const std::string& step, const std::string& quality) {
    return kadrix::SettingsDialogOk(state_, shell_, scale, step, quality);
}

void App::N16Click() {
    kadrix::N16Click(shell_, updateChecker_, [this](const UpdateResult& result) {
        ReportUpdateResult(state_, shell_, result);
    });
}

void App::SizeLimitClick() { kadrix::SizeLimitClick(state_, shell_); }

void App::SizePresetClick(Component entry) { kadrix::SizePresetClick(state_, shell_, entry); }

void App::N21Click() { kadrix::N21Click(state_, shell_); }

void App::OwnSizeItemClick() { kadrix::OwnSizeItemClick(shell_); }

void App::N7Click() { kadrix::N7Click(state_, shell_); }

bool App::SetSizeDialogOk(const std::string& widthText, const std::string& heightText) {
    return kadrix::SetSizeDialogOk(state_, shell_, widthText, heightText);
}

}  // namespace kadrix
