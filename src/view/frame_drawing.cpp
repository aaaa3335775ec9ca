#include "view/frame_drawing.h"

#include <algorithm>
#include <cstring>

namespace kadrix {
namespace {

// A one-pixel pen drawing axis-aligned strokes that paint their start point and
// every pixel up to, but not including, their end point, inside a clip rectangle.
class Pen {
public:
    Pen(Picture& canvas, const ClientRect& clip) : canvas_(canvas), clip_(clip) {}
    void color(Pixel p) { color_ = p; }

    void stroke(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
        // Only the part that lies inside the clip is walked, so a huge frame costs
        // no more than one that fits.
        if (y0 == y1) {
            if (y0 < clip_.top || y0 >= clip_.bottom || x0 == x1) return;
            const std::int64_t from = x0 < x1 ? x0 : x1 + 1;
            const std::int64_t to = x0 < x1 ? x1 - 1 : x0;
            for (std::int64_t x = std::max<std::int64_t>(from, clip_.left); x <= std::min<std::int64_t>(to, clip_.right - 1); ++x)
                canvas_.set(static_cast<int>(x), static_cast<int>(y0), color_);
        } else if (x0 == x1) {
            if (x0 < clip_.left || x0 >= clip_.right) return;
            const std::int64_t from = y0 < y1 ? y0 : y1 + 1;
            const std::int64_t to = y0 < y1 ? y1 - 1 : y0;
            for (std::int64_t y = std::max<std::int64_t>(from, clip_.top); y <= std::min<std::int64_t>(to, clip_.bottom - 1); ++y)
                canvas_.set(static_cast<int>(x0), static_cast<int>(y), color_);
        }
    }

    // A closed chain through four corners.
    void ring(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t cx, std::int64_t cy,
              std::int64_t dx, std::int64_t dy) {
        stroke(ax, ay, bx, by);
        stroke(bx, by, cx, cy);
        stroke(cx, cy, dx, dy);
        stroke(dx, dy, ax, ay);
    }

private:
    Picture& canvas_;
    ClientRect clip_;
    Pixel color_ = kFrameBlue;
};

// Dashes start at offsets 5, 15, 25, ...; skip those that end before the clip
// begins, start being the edge's first end counted from the clip's near side
// (a dash at offset off covers start + off to start + off + 4).
std::int64_t FirstVisibleDash(std::int64_t start) {
    const std::int64_t firstUseful = -start - (kDashLength - 1);
    if (firstUseful <= kDashLength) return kDashLength;
    return kDashLength + (firstUseful - kDashLength + kDashPeriod - 1) / kDashPeriod * kDashPeriod;
}

enum class RingOrder { Clockwise, CounterClockwise };

// A square ring of the frame's colour with a short white mark in the middle of each side.
void DrawHandle(Pen& pen, std::int64_t cx, std::int64_t cy, RingOrder order, Pixel colour) {
    constexpr std::int64_t r = kHandleRadius;
    pen.color(colour);
    if (order == RingOrder::Clockwise)
        pen.ring(cx - r, cy - r, cx + r, cy - r, cx + r, cy + r, cx - r, cy + r);
    else
        pen.ring(cx - r, cy - r, cx - r, cy + r, cx + r, cy + r, cx + r, cy - r);
    pen.color(kFrameWhite);
    pen.stroke(cx - 1, cy - r, cx + 2, cy - r);
    pen.stroke(cx + r, cy - 1, cx + r, cy + 2);
    pen.stroke(cx - 1, cy + r, cx + 2, cy + r);
    pen.stroke(cx - r, cy - 1, cx - r, cy + 2);
}

ClientRect CanvasRect(const Picture& canvas) { return {0, 0, canvas.width(), canvas.height()}; }

}  // namespace

void DrawFrame(Picture& canvas, const ClientRect& clip, std::int32_t left, std::int32_t top, std::int32_t width,
               std::int32_t height, Pixel colour) {
    // 64-bit coordinates: a frame far off the canvas must not overflow.
    const std::int64_t l = left, t = top, w = width, h = height;
    Pen pen(canvas, clip);
    pen.color(colour);
    pen.ring(l, t, l + w, t, l + w, t + h, l, t + h);

    pen.color(kFrameWhite);
    constexpr std::int64_t dash = kDashLength;
    for (std::int64_t off = FirstVisibleDash(l - clip.left); off + dash <= w && l + off < clip.right;
         off += kDashPeriod) {
        pen.stroke(l + off, t, l + off + dash, t);
        pen.stroke(l + off, t + h, l + off + dash, t + h);
    }
    for (std::int64_t off = FirstVisibleDash(t - clip.top); off + dash <= h && t + off < clip.bottom;
         off += kDashPeriod) {
        pen.stroke(l, t + off, l, t + off + dash);
        pen.stroke(l + w, t + off, l + w, t + off + dash);
    }

    DrawHandle(pen, l + w, t + h / 2, RingOrder::Clockwise, colour);
    DrawHandle(pen, l + w / 2, t + h, RingOrder::CounterClockwise, colour);
}

void DrawFrame(Picture& canvas, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
               Pixel colour) {
    DrawFrame(canvas, CanvasRect(canvas), left, top, width, height, colour);
}

ClientRect FramePixels(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                       const ClientRect& clip) {
    const std::int64_t l = left, t = top, w = width, h = height;
    // The outline joins the corners (l, t) and (l + w, t + h), both painted; the
    // dashes lie on it. Each handle reaches kHandleRadius pixels around its
    // centre, which for a small frame lies out beyond the outline's left or top edge too.
    constexpr std::int64_t r = kHandleRadius;
    const std::int64_t handleX = l + w, handleY = t + h / 2;  // the width handle
    const std::int64_t heightX = l + w / 2, heightY = t + h;  // the height handle
    const std::int64_t x0 = std::min({l, l + w, handleX - r, heightX - r});
    const std::int64_t y0 = std::min({t, t + h, handleY - r, heightY - r});
    const std::int64_t x1 = std::max({l, l + w, handleX + r, heightX + r}) + 1;
    const std::int64_t y1 = std::max({t, t + h, handleY + r, heightY + r}) + 1;
    const ClientRect cut{static_cast<std::int32_t>(std::max<std::int64_t>(x0, clip.left)),
                         static_cast<std::int32_t>(std::max<std::int64_t>(y0, clip.top)),
                         static_cast<std::int32_t>(std::min<std::int64_t>(x1, clip.right)),
                         static_cast<std::int32_t>(std::min<std::int64_t>(y1, clip.bottom))};
    return cut.empty() ? ClientRect{} : cut;
}

void ComposeView(Picture& canvas, const ClientRect& area, Pixel background, const Picture& display, std::int32_t x,
                 std::int32_t y, std::int32_t frameLeft, std::int32_t frameTop, std::int32_t frameWidth,
                 std::int32_t frameHeight, Pixel frameColour) {
    const ClientRect clip = Intersection(area, CanvasRect(canvas));
    if (clip.empty()) return;
    for (std::int32_t row = clip.top; row < clip.bottom; ++row)
        std::fill(canvas.row(row) + clip.left, canvas.row(row) + clip.right, background);
    if (!display.empty()) {
        // The part of the display picture that lands inside the clip.
        const std::int64_t x0 = std::max<std::int64_t>(x, clip.left);
        const std::int64_t y0 = std::max<std::int64_t>(y, clip.top);
        const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(x) + display.width(), clip.right);
        const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(y) + display.height(), clip.bottom);
        for (std::int64_t cy = y0; cy < y1; ++cy) {
            const Pixel* src = display.row(static_cast<int>(cy - y)) + (x0 - x);
            Pixel* dst = canvas.row(static_cast<int>(cy)) + x0;
            const std::int64_t n = x1 - x0;
            if (n <= 0) break;
            if (display.transparentColor) {
                const Pixel key = *display.transparentColor;
                for (std::int64_t i = 0; i < n; ++i)
                    if (src[i] != key) dst[i] = src[i];
            } else {
                std::memcpy(dst, src, std::size_t(n) * sizeof(Pixel));
            }
        }
    }
    DrawFrame(canvas, clip, frameLeft, frameTop, frameWidth, frameHeight, frameColour);
}

void ComposeView(Picture& canvas, Pixel background, const Picture& display, std::int32_t x, std::int32_t y,
                 std::int32_t frameLeft, std::int32_t frameTop, std::int32_t frameWidth, std::int32_t frameHeight,
                 Pixel frameColour) {
    ComposeView(canvas, CanvasRect(canvas), background, display, x, y, frameLeft, frameTop, frameWidth, frameHeight,
                frameColour);
}

}  // namespace kadrix
