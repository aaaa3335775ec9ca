#pragma once

#include <cstdint>
#include <string>

#include "program/setting_table.h"

namespace kadrix {

// The rows at the bottom of the client area kept for the status bar.
constexpr std::int32_t kStatusStripHeight = 20;

// The client area's size. The view area is its top part, all but the status strip.
struct ClientSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t viewHeight() const { return height - kStatusStripHeight; }
};

// A rectangle of client pixels: the columns from left up to but not including
// right, the rows from top up to but not including bottom.
struct ClientRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const ClientRect&) const = default;
};

// The smallest rectangle that holds both; an empty one adds nothing.
inline ClientRect BoundingRect(const ClientRect& a, const ClientRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
            a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// The pixels both hold; empty when they do not meet.
inline ClientRect Intersection(const ClientRect& a, const ClientRect& b) {
    const ClientRect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                       a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    return r.empty() ? ClientRect{} : r;
}

// What a drag with the left button works, decided at the press by the one
// precedence that the press, the pointer shape and the drag share: the width
// handle, the height handle, the frame, else the picture (a pan).
enum class DragTarget { WidthHandle, HeightHandle, Frame, Pan };

// The geometry of the scaled picture and of the frame in client coordinates,
// and the state of a mouse drag.
struct ViewState {
    std::int32_t ImageLeft = 0, ImageTop = 0;
    std::int32_t ScaledWidth = 0, ScaledHeight = 0;
    std::int32_t ScalePercent = 100;
    std::int32_t ScaleStep = kStepSetting.fallback;
    std::int32_t FrameLeft = 0, FrameTop = 0;
    std::int32_t FrameWidth = 0, FrameHeight = 0;
    double AspectRatio = 0.0;
    bool FitsHorizontally = false, FitsVertically = false;
    std::int32_t PanAnchorX = 0, PanAnchorY = 0;
    std::int32_t PanBaseLeft = 0, PanBaseTop = 0;
    std::int32_t DragAnchorX = 0, DragAnchorY = 0;
    std::int32_t DragBaseLeft = 0, DragBaseTop = 0;
    DragTarget Drag = DragTarget::Pan;  // set by a press; a release makes it a pan again
    // What the Settings dialog's scale field shows when it opens: the scale the
    // last zoom, open or turn showed there, or the text last confirmed in it.
    std::string ScaleFieldText = "100";
};

}  // namespace kadrix
