#include "view/display.h"

#include <algorithm>
#include <utility>

#include "pixels/averaging_resample.h"
#include "program/state.h"

namespace kadrix {
namespace {

// The span [first, end) of a picture axis of `size` pixels that a view of
// `area` pixels shows with the picture's origin at `offset`.
std::pair<std::int64_t, std::int64_t> Shown(std::int32_t offset, std::int32_t area, std::int32_t size) {
    const std::int64_t first = std::clamp<std::int64_t>(-std::int64_t(offset), 0, size);
    const std::int64_t end = std::clamp<std::int64_t>(std::int64_t(area) - offset, first, size);
    return {first, end};
}

}  // namespace

void UpdateDisplay(AppState& s, const ViewState& v, std::int32_t areaWidth, std::int32_t areaHeight) {
    const Picture& source = s.SourceBitmap;
    if (source.empty()) {
        s.DisplayBitmap = Picture();
        return;
    }
    if (v.ScaledWidth == source.width() && v.ScaledHeight == source.height()) {
        s.ShowSourceUnscaled();
        return;
    }
    const auto [x0, x1] = Shown(v.ImageLeft, areaWidth, v.ScaledWidth);
    const auto [y0, y1] = Shown(v.ImageTop, areaHeight, v.ScaledHeight);
    const bool sameScale = !s.DisplayIsSource && s.DisplayScaledWidth == v.ScaledWidth &&
                           s.DisplayScaledHeight == v.ScaledHeight && !s.DisplayBitmap.empty();
    if (sameScale && x0 >= s.DisplayLeft && y0 >= s.DisplayTop &&
        x1 <= std::int64_t(s.DisplayLeft) + s.DisplayBitmap.width() &&
        y1 <= std::int64_t(s.DisplayTop) + s.DisplayBitmap.height())
        return;

    // Nothing shown (an empty scaled picture, or one wholly off the view): no pixels.
    if (v.ScaledWidth <= 0 || v.ScaledHeight <= 0 || x0 == x1 || y0 == y1) {
        s.DisplayIsSource = false;
        s.DisplayBitmap = Picture();
        s.DisplayScaledWidth = v.ScaledWidth;
        s.DisplayScaledHeight = v.ScaledHeight;
        s.DisplayLeft = s.DisplayTop = 0;
        return;
    }
    const std::int64_t left = std::max<std::int64_t>(x0 - kDisplayMargin, 0);
    const std::int64_t top = std::max<std::int64_t>(y0 - kDisplayMargin, 0);
    const std::int64_t right = std::min<std::int64_t>(x1 + kDisplayMargin, v.ScaledWidth);
    const std::int64_t bottom = std::min<std::int64_t>(y1 + kDisplayMargin, v.ScaledHeight);
    Picture window(static_cast<int>(right - left), static_cast<int>(bottom - top));
    window.transparentColor = source.transparentColor;
    AveragingResamplePart(source, 0, 0, source.width(), source.height(), v.ScaledWidth, v.ScaledHeight,
                          static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), window);
    s.DisplayBitmap = std::move(window);
    s.DisplayIsSource = false;
    s.DisplayScaledWidth = v.ScaledWidth;
    s.DisplayScaledHeight = v.ScaledHeight;
    s.DisplayLeft = static_cast<std::int32_t>(left);
    s.DisplayTop = static_cast<std::int32_t>(top);
}

}  // namespace kadrix
