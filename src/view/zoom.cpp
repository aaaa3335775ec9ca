#include "view/zoom.h"

#include <utility>

#include "base/rounding.h"
#include "program/shell.h"
#include "program/state.h"
#include "view/display.h"
#include "view/placement.h"

namespace kadrix {
namespace {

void ShowScale(const AppState& s, Shell& shell, const char* prefix) {
    shell.setStatusText(1, prefix + std::to_string(s.view.ScalePercent) + "%");
}

void ShowScaleField(const AppState& s, Shell& shell) { shell.setSettingsScaleField(std::to_string(s.view.ScalePercent)); }

}  // namespace

void ApplyScale(AppState& s, Shell& shell, std::int32_t percent, bool force) {
    ViewState& v = s.view;
    const std::int32_t w = ScaleBy(s.SourceBitmap.width(), percent);
    const std::int32_t h = ScaleBy(s.SourceBitmap.height(), percent);
    const bool covers = std::int64_t(w) >= std::int64_t(v.FrameLeft) + v.FrameWidth &&
                        std::int64_t(h) >= std::int64_t(v.FrameTop) + v.FrameHeight;
    if (!covers && !force) {
        v.ScalePercent += v.ScaleStep;
        shell.repaintNow();
        return;
    }
    // The new placement is worked out aside and taken only once its display
    // exists, so that a failure leaves the shown picture and view as they were.
    ViewState next = v;
    next.ScaledWidth = w;
    next.ScaledHeight = h;
    const ClientSize client = shell.clientSize();
    UpdateFitFlags(next, client);
    ClampImageOffset(next, client);
    {
        BusyCursor busy(shell);
        UpdateDisplay(s, next, client.width, client.viewHeight());
    }
    v = next;
    shell.repaintNow();
}

void ZoomIn(AppState& s, Shell& shell) {
    ViewState& v = s.view;
    if (v.ScalePercent >= 100) return;
    v.ScalePercent = std::min(v.ScalePercent + v.ScaleStep, 100);
    ShowScaleField(s, shell);
    ApplyScale(s, shell, v.ScalePercent, false);
    ShowScale(s, shell, "Scale ");
}

void ZoomOut(AppState& s, Shell& shell) {
    ViewState& v = s.view;
    if (v.ScalePercent <= 0) return;
    v.ScalePercent = std::max(v.ScalePercent - v.ScaleStep, 0);
    ShowScaleField(s, shell);
    ApplyScale(s, shell, v.ScalePercent, false);
    ShowScale(s, shell, "Scale ");
}

void AdjustSize(AppState& s, Shell& shell) {
    if (s.SourceBitmap.empty()) return;
    const ClientSize client = shell.clientSize();
    // A view area of no width or height has no scale that fits.
    if (client.width <= 0 || client.viewHeight() <= 0) return;
    const double a = static_cast<double>(100 / (Extended(s.SourceBitmap.width()) / client.width));
    const double b = static_cast<double>(100 / (Extended(s.SourceBitmap.height()) / client.viewHeight()));
    s.view.ScalePercent = Truncate(a > b ? b : a);
    ApplyScale(s, shell, s.view.ScalePercent, true);
    ShowScale(s, shell, "Scale: ");
    ShowScaleField(s, shell);
}

void TrueSize(AppState& s, Shell& shell) {
    if (s.SourceBitmap.empty()) return;
    s.view.ScalePercent = 100;
    ApplyScale(s, shell, 100, true);
    ShowScale(s, shell, "Scale: ");
    ShowScaleField(s, shell);
}

std::int32_t WheelNotches::add(std::int32_t delta) {
    const std::int64_t sum = std::int64_t(remainder_) + delta;
    const std::int64_t notches = sum / 120;
    remainder_ = static_cast<std::int32_t>(sum - notches * 120);
    return static_cast<std::int32_t>(notches);
}

}  // namespace kadrix
