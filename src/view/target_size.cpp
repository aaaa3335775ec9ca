/*
 * Sets the target size from a preset, the shown picture, typed numbers or a swap of the two sides.
 * These routes all meet in SetTargetSize, which stores the size, derives the frame and its ratio
 * from it, moves the frame to the origin and repaints. The checked menu entry is not part of that
 * step: callers that change it do so afterwards.
 */
#include "view/target_size.h"

#include "base/rounding.h"
#include "base/translation.h"
#include "base/whole_number.h"
#include "program/shell.h"
#include "program/state.h"

namespace kadrix {

std::string CurrentSizeText(std::int32_t width, std::int32_t height) {
    return Filled(Translated("Current size {1} x {2}"), {std::to_string(width), std::to_string(height)});
}

void SetTargetSize(TargetSize& target, ViewState& v, ViewPort& port, StatusPanels& status, std::int32_t width,
                   std::int32_t height) {
    target.Width = width;
    target.Height = height;
    ApplyTargetSize(target, v, status);
    v.FrameLeft = 0;
    v.FrameTop = 0;
    port.repaintNow();
}

// Leaves the frame's position alone and does not repaint; both are up to the caller. AspectRatioOf
// takes the height first. Dragging a handle relies on this ratio and refuses one that is not
// finite and positive.
void ApplyTargetSize(const TargetSize& target, ViewState& v, StatusPanels& status) {
    v.AspectRatio = AspectRatioOf(target.Height, target.Width);
    v.FrameWidth = target.Width;
    v.FrameHeight = target.Height;
    status.setStatusText(StatusPanel::TargetSize, CurrentSizeText(target.Width, target.Height));
}

// An entry that matches no preset changes nothing, not even the checked item.
void ChoosePresetSize(TargetSize& target, ViewState& v, ViewPort& port, StatusPanels& status, Component entry) {
    for (const SizePreset& p : kSizePresets) {
        if (p.entry != entry) continue;
        SetTargetSize(target, v, port, status, p.width, p.height);
        target.CheckedSizeItem = ComponentNumber(entry);
    }
}

void UseImageSize(const PictureState& picture, TargetSize& target, ViewState& v, ViewPort& port,
                  StatusPanels& status) {
    // Nothing to take the size from: no picture, or one shown at no size at all.
    if (picture.SourceBitmap.empty() || v.ScaledWidth <= 0 || v.ScaledHeight <= 0) return;
    // The scaled size is taken, not the bitmap's own: a 1000 x 800 picture shown at 500 x 400
    // gives a 500 x 400 target.
    SetTargetSize(target, v, port, status, v.ScaledWidth, v.ScaledHeight);
    target.CheckedSizeItem = ComponentNumber(Component::ImageSize);
}

void ChooseOtherSize(TargetSize& target, ViewState& v, ViewPort& port, StatusPanels& status, Dialogs& dialogs) {
    // The handler captures its surroundings by reference, so it may run only while those objects
    // exist.
    dialogs.runSetSizeDialog(120, 100, [&](const std::string& widthText, const std::string& heightText) {
        return SetSizeDialogOk(target, v, port, status, dialogs, widthText, heightText);
    });
}

void RotateFrame(TargetSize& target, ViewState& v, ViewPort& port, StatusPanels& status) {
    // Both sides are passed by value, so storing the new width cannot spoil the new height: 120 x
    // 100 becomes 100 x 120. The checked item stays as it was.
    SetTargetSize(target, v, port, status, target.Height, target.Width);
}

bool SetSizeDialogOk(TargetSize& target, ViewState& v, ViewPort& port, StatusPanels& status, Dialogs& dialogs,
                     const std::string& widthText, const std::string& heightText) {
    const std::int32_t w = ReadWholeNumber(widthText, kOtherXSetting.fallback);
    const std::int32_t h = ReadWholeNumber(heightText, kOtherYSetting.fallback);
    // Both numbers are tested before anything is stored, so 0 x 50 leaves the target and the
    // remembered other size untouched, and returning false keeps the dialog open.
    if (w < 1 || h < 1) {
        dialogs.messageBox(Translated("Width and height must be larger then 0"), "Kadrix", BoxIcon::None,
                           BoxButtons::Ok, BoxOwner::ActiveDialog);
        return false;
    }
    SetTargetSize(target, v, port, status, w, h);
    target.OtherWidth = w;
    target.OtherHeight = h;
    target.CheckedSizeItem = ComponentNumber(Component::OtherSize);
    return true;
}

}  // namespace kadrix
