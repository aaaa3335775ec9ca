#include "view/display.h"

#include <algorithm>
#include <cstring>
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

// A rectangle of the scaled picture, edges in its pixels.
struct Span2D {
    std::int64_t left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

// The part `part` of the source scaled to width x height, written into window,
// whose top-left pixel is (window.left, window.top) of the scaled picture.
void ResampleInto(const Picture& source, std::int32_t width, std::int32_t height, const Span2D& part,
                  Picture& window, const Span2D& at) {
    if (part.empty()) return;
    Picture piece(static_cast<int>(part.right - part.left), static_cast<int>(part.bottom - part.top));
    AveragingResamplePart(source, 0, 0, source.width(), source.height(), width, height,
                          static_cast<std::int32_t>(part.left), static_cast<std::int32_t>(part.top), piece);
    for (int y = 0; y < piece.height(); ++y)
        std::memcpy(window.row(static_cast<int>(part.top - at.top + y)) + (part.left - at.left), piece.row(y),
                    std::size_t(piece.width()) * sizeof(Pixel));
}

}  // namespace

void UpdateDisplay(AppState& s, const ViewState& v, std::int32_t areaWidth, std::int32_t areaHeight) {
    const Picture& source = s.SourceBitmap;
    if (source.empty()) {
        s.DisplayBitmap = Picture();
        s.DisplaySpare = Picture();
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
        s.ShowSourceUnscaled();  // keeps the window's memory as the spare
        s.DisplayIsSource = false;
        s.DisplayScaledWidth = v.ScaledWidth;
        s.DisplayScaledHeight = v.ScaledHeight;
        s.DisplayLeft = s.DisplayTop = 0;
        return;
    }
    const std::int64_t left = std::max<std::int64_t>(x0 - kDisplayMargin, 0);
    const std::int64_t top = std::max<std::int64_t>(y0 - kDisplayMargin, 0);
    const std::int64_t right = std::min<std::int64_t>(x1 + kDisplayMargin, v.ScaledWidth);
    const std::int64_t bottom = std::min<std::int64_t>(y1 + kDisplayMargin, v.ScaledHeight);
    Picture& window = s.DisplaySpare;
    window.resize(static_cast<int>(right - left), static_cast<int>(bottom - top));
    window.transparentColor = source.transparentColor;
    const Span2D at{left, top, right, bottom};
    const Span2D old{s.DisplayLeft, s.DisplayTop, std::int64_t(s.DisplayLeft) + s.DisplayBitmap.width(),
                     std::int64_t(s.DisplayTop) + s.DisplayBitmap.height()};
    const Span2D kept{std::max(left, old.left), std::max(top, old.top), std::min(right, old.right),
                      std::min(bottom, old.bottom)};
    if (!sameScale || kept.empty()) {
        AveragingResamplePart(source, 0, 0, source.width(), source.height(), v.ScaledWidth, v.ScaledHeight,
                              static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), window);
    } else {
        // A pan: the pixels both windows hold are copied, only the rest is made,
        // in bands above and below them and beside them.
        const Picture& held = s.DisplayBitmap;
        for (std::int64_t y = kept.top; y < kept.bottom; ++y)
            std::memcpy(window.row(static_cast<int>(y - top)) + (kept.left - left),
                        held.row(static_cast<int>(y - old.top)) + (kept.left - old.left),
                        std::size_t(kept.right - kept.left) * sizeof(Pixel));
        ResampleInto(source, v.ScaledWidth, v.ScaledHeight, {left, top, right, kept.top}, window, at);
        ResampleInto(source, v.ScaledWidth, v.ScaledHeight, {left, kept.bottom, right, bottom}, window, at);
        ResampleInto(source, v.ScaledWidth, v.ScaledHeight, {left, kept.top, kept.left, kept.bottom}, window, at);
        ResampleInto(source, v.ScaledWidth, v.ScaledHeight, {kept.right, kept.top, right, kept.bottom}, window, at);
    }
    std::swap(s.DisplayBitmap, s.DisplaySpare);
    s.DisplayIsSource = false;
    s.DisplayScaledWidth = v.ScaledWidth;
    s.DisplayScaledHeight = v.ScaledHeight;
    s.DisplayLeft = static_cast<std::int32_t>(left);
    s.DisplayTop = static_cast<std::int32_t>(top);
}

}  // namespace kadrix
