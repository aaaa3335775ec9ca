#include "view/display.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "pixels/averaging_resample.h"
#include "program/state.h"

namespace kadrix {
namespace {

// The span [first, end) of a picture axis of `size` pixels that a view of
// `area` pixels shows with the picture's origin at `offset`.
std::pair<std::int32_t, std::int32_t> Shown(std::int32_t offset, std::int32_t area, std::int32_t size) {
    const std::int64_t first = std::clamp<std::int64_t>(-std::int64_t(offset), 0, size);
    const std::int64_t end = std::clamp<std::int64_t>(std::int64_t(area) - offset, first, size);
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(end)};
}

// The part `part` of the source scaled to width x height, written into window,
// whose top-left pixel is (at.left, at.top) of the scaled picture. Rectangles
// here are in pixels of the scaled picture.
void ResampleInto(const Picture& source, std::int32_t width, std::int32_t height, const ClientRect& part,
                  Picture& window, const ClientRect& at) {
    if (part.empty()) return;
    Picture piece(part.right - part.left, part.bottom - part.top);
    AveragingResamplePart(source, 0, 0, source.width(), source.height(), width, height, part.left, part.top, piece);
    for (int y = 0; y < piece.height(); ++y)
        std::memcpy(window.row(part.top - at.top + y) + (part.left - at.left), piece.row(y),
                    std::size_t(piece.width()) * sizeof(Pixel));
}

}  // namespace

void UpdateDisplay(PictureState& s, const ViewState& v, std::int32_t areaWidth, std::int32_t areaHeight) {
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
    const ClientRect shown{x0, y0, x1, y1};
    const ClientRect held{s.DisplayLeft, s.DisplayTop, s.DisplayLeft + s.DisplayBitmap.width(),
                          s.DisplayTop + s.DisplayBitmap.height()};
    const bool sameScale = !s.DisplayIsSource && s.DisplayScaledWidth == v.ScaledWidth &&
                           s.DisplayScaledHeight == v.ScaledHeight && !s.DisplayBitmap.empty();
    if (sameScale && Intersection(shown, held) == shown) return;

    // The window's place and scale; for nothing shown (an empty scaled picture, or
    // one wholly off the view) no pixels, its memory kept as the spare.
    const auto take = [&s, &v](std::int32_t left, std::int32_t top) {
        s.DisplayIsSource = false;
        s.DisplayScaledWidth = v.ScaledWidth;
        s.DisplayScaledHeight = v.ScaledHeight;
        s.DisplayLeft = left;
        s.DisplayTop = top;
    };
    if (shown.empty()) {
        if (!s.DisplayBitmap.empty()) s.DisplaySpare = std::move(s.DisplayBitmap);
        s.DisplayBitmap = Picture();
        take(0, 0);
        return;
    }
    const ClientRect at{std::max(x0 - kDisplayMargin, 0), std::max(y0 - kDisplayMargin, 0),
                        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t(x1) + kDisplayMargin, v.ScaledWidth)),
                        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t(y1) + kDisplayMargin, v.ScaledHeight))};
    Picture& window = s.DisplaySpare;
    window.resize(at.right - at.left, at.bottom - at.top);
    window.transparentColor = source.transparentColor;
    const ClientRect kept = sameScale ? Intersection(at, held) : ClientRect{};
    if (kept.empty()) {
        AveragingResamplePart(source, 0, 0, source.width(), source.height(), v.ScaledWidth, v.ScaledHeight, at.left,
                              at.top, window);
    } else {
        // A pan: the pixels both windows hold are copied, only the rest is made,
        // in bands above and below them and beside them.
        for (std::int32_t y = kept.top; y < kept.bottom; ++y)
            std::memcpy(window.row(y - at.top) + (kept.left - at.left),
                        s.DisplayBitmap.row(y - held.top) + (kept.left - held.left),
                        std::size_t(kept.right - kept.left) * sizeof(Pixel));
        const std::int32_t w = v.ScaledWidth, h = v.ScaledHeight;
        ResampleInto(source, w, h, {at.left, at.top, at.right, kept.top}, window, at);
        ResampleInto(source, w, h, {at.left, kept.bottom, at.right, at.bottom}, window, at);
        ResampleInto(source, w, h, {at.left, kept.top, kept.left, kept.bottom}, window, at);
        ResampleInto(source, w, h, {kept.right, kept.top, at.right, kept.bottom}, window, at);
    }
    std::swap(s.DisplayBitmap, s.DisplaySpare);
    take(at.left, at.top);
}

void UpdateDisplayIfPossible(PictureState& picture, const ViewState& v, ClientSize client) {
    try {
        UpdateDisplay(picture, v, client.width, client.viewHeight());
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace kadrix
