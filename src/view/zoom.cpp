/*
 * Changes the percent at which the source is shown and rebuilds the display to match. The zoom
 * commands store the new percent in the ViewState and then call ApplyScale, which may turn down a
 * step but carries out a forced scale. WheelNotches stands apart and turns raw wheel rotation into
 * whole notches.
 */
#include "view/zoom.h"

#include <utility>

#include "base/rounding.h"
#include "program/shell.h"
#include "program/state.h"
#include "view/display.h"
#include "view/placement.h"
#include "view/view_mapping.h"

namespace kadrix {

void ShowScale(const ViewState& v, StatusPanels& status, ScaleWording wording) {
    status.setStatusText(StatusPanel::Scale, ScaleText(v.ScalePercent, wording));
}

void ShowScaleInField(ViewState& v) { v.ScaleFieldText = std::to_string(v.ScalePercent); }

// percent only gives the sizes here; the view's own ScalePercent is copied along with v, so
// callers set it before the call.
void ApplyScale(PictureState& picture, ViewState& v, ViewPort& port, std::int32_t percent, bool force) {
    const std::int32_t w = ShownPixels(picture.SourceBitmap.width(), percent);
    const std::int32_t h = ShownPixels(picture.SourceBitmap.height(), percent);
    // The sums are 64-bit because a frame's position plus its size can pass the 32-bit range. A
    // 300 x 400 source at 75 per cent is 225 wide and fails a 240 wide frame at 0.
    const bool covers = std::int64_t(w) >= std::int64_t(v.FrameLeft) + v.FrameWidth &&
                        std::int64_t(h) >= std::int64_t(v.FrameTop) + v.FrameHeight;
    if (!covers && !force) {
        v.ScalePercent += v.ScaleStep;
        port.repaintNow();
        return;
    }
    // The new placement is worked out aside and taken only once its display
    // exists, so that a failure leaves the shown picture and view as they were.
    ViewState next = v;
    next.ScaledWidth = w;
    next.ScaledHeight = h;
    const ClientSize client = port.clientSize();
    UpdateFitFlags(next, client);
    ClampImageOffset(next, client);
    {
        BusyCursor busy(port);
        UpdateDisplay(picture, next, client.width, client.viewHeight());
    }
    v = next;
    port.repaintNow();
}

void ZoomIn(PictureState& picture, ViewState& v, ViewPort& port, StatusPanels& status) {
    if (v.ScalePercent >= 100) return;
    // The last step is cut short at the limit: 98 with a step of 5 gives 100.
    v.ScalePercent = std::min(v.ScalePercent + v.ScaleStep, 100);
    ShowScaleInField(v);
    ApplyScale(picture, v, port, v.ScalePercent, false);
    ShowScale(v, status, ScaleWording::Stepped);
}

void ZoomOut(PictureState& picture, ViewState& v, ViewPort& port, StatusPanels& status) {
    if (v.ScalePercent <= 0) return;
    v.ScalePercent = std::max(v.ScalePercent - v.ScaleStep, 0);
    ShowScaleInField(v);
    ApplyScale(picture, v, port, v.ScalePercent, false);
    ShowScale(v, status, ScaleWording::Stepped);
}

void FitToWindow(PictureState& picture, ViewState& v, ViewPort& port, StatusPanels& status) {
    const Picture& source = picture.SourceBitmap;
    if (source.empty()) return;
    const ClientSize client = port.clientSize();
    // A view area of no width or height has no scale that fits.
    if (client.width <= 0 || client.viewHeight() <= 0) return;
    // a and b are the percents at which the width and the height just fill the view; the smaller
    // one fits both. A 1000 x 800 source in 615 x 406 gives 61.5 and 50.75, cut to 50, so it shows
    // at 500 x 400.
    const double a = static_cast<double>(100 / (Extended(source.width()) / client.width));
    const double b = static_cast<double>(100 / (Extended(source.height()) / client.viewHeight()));
    v.ScalePercent = Truncate(a > b ? b : a);
    ApplyScale(picture, v, port, v.ScalePercent, true);
    ShowScale(v, status, ScaleWording::Set);
    ShowScaleInField(v);
}

void ShowTrueSize(PictureState& picture, ViewState& v, ViewPort& port, StatusPanels& status) {
    if (picture.SourceBitmap.empty()) return;
    v.ScalePercent = 100;
    // Forced, so that a picture smaller than the frame can still be shown at this scale.
    ApplyScale(picture, v, port, 100, true);
    ShowScale(v, status, ScaleWording::Set);
    ShowScaleInField(v);
}

std::int32_t WheelNotches::add(std::int32_t delta) {
    // Division cuts toward zero, so the remainder keeps the sum's sign and stays within 119 either
    // way: -60 twice gives 0, then -1. The 64-bit sum keeps a huge delta from overflowing.
    const std::int64_t sum = std::int64_t(remainder_) + delta;
    const std::int64_t notches = sum / 120;
    remainder_ = static_cast<std::int32_t>(sum - notches * 120);
    return static_cast<std::int32_t>(notches);
}

}  // namespace kadrix
