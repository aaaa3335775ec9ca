#include "app/app.h"

#include "app/extensions.h"
#include "document/open_image.h"
#include "document/present.h"
#include "document/rotate_image.h"
#include "output/preview.h"
#include "output/save.h"
#include "app/settings/settings.h"
#include "base/paths.h"
#include "base/rounding.h"
#include "base/whole_number.h"
#include "view/frame_drawing.h"

namespace kadrix {

App::App(Shell& shell, std::string programFolder) : shell_(shell), programFolder_(std::move(programFolder)) {}

std::string App::CurrentSizeText(std::int32_t width, std::int32_t height) {
    return "Current size " + std::to_string(width) + " x " + std::to_string(height);
}

void App::FormCreate(const std::vector<std::string>& args, const SettingsSource& settings) {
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

    LoadSettings(*this, settings);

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

void App::FormClose() {}

void App::FormPaint(Picture& canvas, Pixel background) const {
    const ViewState& v = state_.view;
    ComposeView(canvas, background, state_.Displayed(), v.ImageLeft, v.ImageTop, v.FrameLeft, v.FrameTop,
                v.FrameWidth, v.FrameHeight);
}

void App::N4Click() { shell_.setItemEnabled(Component::N20, state_.AutoSaveEnabled); }

void App::N3Click() {
    shell_.setItemEnabled(Component::Rotateimage1, !state_.SourceBitmap.empty());
    shell_.setItemEnabled(Component::N15, shell_.clipboardHasImage());
}

void App::N11Click() { shell_.openWithDesktop(programFolder_ + "help.htm"); }

void App::Homepage1Click() { shell_.openWithDesktop(KADRIX_HOME_PAGE_URL); }

void App::N12Click() { shell_.showAbout(); }

void App::Esc1Click() { shell_.closeMainWindow(); }

void App::OpenImage(const std::string& path) { kadrix::OpenImage(*this, path); }

void App::N5Click() {
    FileDialogRequest request{kOpenFilter, state_.OpenDir, state_.OpenDialogFileName};
    if (const auto path = shell_.runOpenDialog(request)) {
        state_.OpenDialogFileName = *path;
        OpenImage(*path);
    }
}

void App::N15Click() { PasteFromClipboard(*this); }

void App::N6Click() { SaveAs(*this); }

void App::N20Click() { AutoSave(*this); }

void App::N13Click() { ShowPreview(*this); }

void App::Left1Click() { RotateImage(*this, Turn::Left); }

void App::Right1Click() { RotateImage(*this, Turn::Right); }

void App::Image1Click() { AdjustSize(*this); }

void App::Image2Click() { TrueSize(*this); }

void App::FormMouseWheelUp() { ZoomOut(*this); }

void App::FormMouseWheelDown() { ZoomIn(*this); }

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
        case Key::KeypadPlus: ZoomIn(*this); break;
        case Key::KeypadMinus: ZoomOut(*this); break;
        default: break;
    }
}

void App::FormMouseDown(std::int32_t x, std::int32_t y) { kadrix::FormMouseDown(state_.view, x, y); }

void App::FormMouseUp() { kadrix::FormMouseUp(state_.view); }

void App::FormMouseMove(ShiftState shift, std::int32_t x, std::int32_t y) {
    const MoveOutcome out = kadrix::FormMouseMove(state_.view, shell_.clientSize(), shift, x, y);
    shell_.setCursor(out.cursor);
    for (int i = 0; i < out.repaints; ++i) shell_.repaintNow();
    shell_.setStatusText(2, std::to_string(state_.view.FrameLeft) + " " + std::to_string(state_.view.FrameTop));
}

void App::SetTargetSize(std::int32_t width, std::int32_t height) {
    shell_.setStatusText(0, CurrentSizeText(width, height));
    state_.TargetWidth = width;
    state_.TargetHeight = height;
    ViewState& v = state_.view;
    v.FrameWidth = width;
    v.FrameHeight = height;
    v.AspectRatio = AspectRatioOf(height, width);
    v.FrameLeft = 0;
    v.FrameTop = 0;
    shell_.repaintNow();
}

void App::SizePresetClick(Component entry) {
    for (const SizePreset& p : kSizePresets) {
        if (p.entry != entry) continue;
        CheckSizeItem(entry);
        SetTargetSize(p.width, p.height);
        state_.CheckedSizeItem = ComponentNumber(entry);
    }
}

void App::N21Click() {
    // Nothing to take the size from: no picture, or one shown at no size at all.
    if (state_.SourceBitmap.empty() || state_.view.ScaledWidth <= 0 || state_.view.ScaledHeight <= 0) return;
    CheckSizeItem(Component::N21);
    SetTargetSize(state_.view.ScaledWidth, state_.view.ScaledHeight);
    state_.CheckedSizeItem = ComponentNumber(Component::N21);
}

void App::OwnSizeItemClick() { shell_.showSetSizeDialog(120, 100); }

void App::N7Click() { SetTargetSize(state_.TargetHeight, state_.TargetWidth); }

bool App::SetSizeDialogOk(const std::string& widthText, const std::string& heightText) {
    const std::int32_t w = ReadWholeNumber(widthText, 640);
    const std::int32_t h = ReadWholeNumber(heightText, 480);
    if (w < 1 || h < 1) {
        shell_.messageBox("Width and height must be larger then 0", "Kadrix", BoxIcon::None, BoxButtons::Ok,
                          BoxOwner::ActiveDialog);
        return false;
    }
    CheckSizeItem(Component::OwnSizeItem);
    SetTargetSize(w, h);
    state_.OtherWidth = w;
    state_.OtherHeight = h;
    state_.CheckedSizeItem = ComponentNumber(Component::OwnSizeItem);
    return true;
}

void App::ApplyTargetSize() {
    ViewState& v = state_.view;
    v.AspectRatio = AspectRatioOf(state_.TargetHeight, state_.TargetWidth);
    v.FrameWidth = state_.TargetWidth;
    v.FrameHeight = state_.TargetHeight;
    shell_.setStatusText(0, CurrentSizeText(state_.TargetWidth, state_.TargetHeight));
}

void App::CheckSizeItem(Component item) {
    if (!IsSizeEntry(item)) {
        shell_.setItemChecked(item, true);
        return;
    }
    for (Component c : kSizeEntries) shell_.setItemChecked(c, c == item);
}

}  // namespace kadrix
