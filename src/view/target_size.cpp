#include "view/target_size.h"

#include "base/rounding.h"
#include "base/whole_number.h"
#include "program/shell.h"
#include "program/state.h"

namespace kadrix {

std::string CurrentSizeText(std::int32_t width, std::int32_t height) {
    return "Current size " + std::to_string(width) + " x " + std::to_string(height);
}

void SetTargetSize(AppState& s, Shell& shell, std::int32_t width, std::int32_t height) {
    shell.setStatusText(0, CurrentSizeText(width, height));
    s.TargetWidth = width;
    s.TargetHeight = height;
    ViewState& v = s.view;
    v.FrameWidth = width;
    v.FrameHeight = height;
    v.AspectRatio = AspectRatioOf(height, width);
    v.FrameLeft = 0;
    v.FrameTop = 0;
    shell.repaintNow();
}

void ApplyTargetSize(AppState& s, Shell& shell) {
    ViewState& v = s.view;
    v.AspectRatio = AspectRatioOf(s.TargetHeight, s.TargetWidth);
    v.FrameWidth = s.TargetWidth;
    v.FrameHeight = s.TargetHeight;
    shell.setStatusText(0, CurrentSizeText(s.TargetWidth, s.TargetHeight));
}

void SizePresetClick(AppState& s, Shell& shell, Component entry) {
    for (const SizePreset& p : kSizePresets) {
        if (p.entry != entry) continue;
        SetTargetSize(s, shell, p.width, p.height);
        s.CheckedSizeItem = ComponentNumber(entry);
    }
}

void N21Click(AppState& s, Shell& shell) {
    // Nothing to take the size from: no picture, or one shown at no size at all.
    if (s.SourceBitmap.empty() || s.view.ScaledWidth <= 0 || s.view.ScaledHeight <= 0) return;
    SetTargetSize(s, shell, s.view.ScaledWidth, s.view.ScaledHeight);
    s.CheckedSizeItem = ComponentNumber(Component::N21);
}

void OwnSizeItemClick(Shell& shell) { shell.showSetSizeDialog(120, 100); }

void N7Click(AppState& s, Shell& shell) { SetTargetSize(s, shell, s.TargetHeight, s.TargetWidth); }

bool SetSizeDialogOk(AppState& s, Shell& shell, const std::string& widthText, const std::string& heightText) {
    const std::int32_t w = ReadWholeNumber(widthText, 640);
    const std::int32_t h = ReadWholeNumber(heightText, 480);
    if (w < 1 || h < 1) {
        shell.messageBox("Width and height must be larger then 0", "Kadrix", BoxIcon::None, BoxButtons::Ok,
                         BoxOwner::ActiveDialog);
        return false;
    }
    SetTargetSize(s, shell, w, h);
    s.OtherWidth = w;
    s.OtherHeight = h;
    s.CheckedSizeItem = ComponentNumber(Component::OwnSizeItem);
    return true;
}

}  // namespace kadrix
