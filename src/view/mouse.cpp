#include "view/mouse.h"

#include <cmath>

#include "base/rounding.h"
#include "view/frame_drawing.h"

namespace kadrix {
namespace {

using Wide = std::int64_t;  // sums of coordinates must not overflow

bool Between(Wide low, Wide value, Wide high) { return low < value && value < high; }

// A usable aspect ratio: the sizing formulas divide and multiply by it.
bool UsableRatio(double ratio) { return std::isfinite(ratio) && ratio > 0.0; }

// The smallest frame side: a handle dragged onto or past the opposite edge stops
// at a frame whose width and height are both at least 1. The other side grows
// with this one, so the smallest side that gives it a pixel is found by halving
// the range: single steps would take a billion for a frame of 2147483647 x 1.
void KeepAtLeastOnePixel(std::int32_t& side, const auto& otherSideOf) {
    if (side < 1) side = 1;
    if (otherSideOf(side) >= 1) return;
    std::int32_t tooSmall = side, enough = INT32_MAX;  // the largest side is taken if none is enough
    while (enough - tooSmall > 1) {
        const std::int32_t middle = tooSmall + (enough - tooSmall) / 2;
        (otherSideOf(middle) >= 1 ? enough : tooSmall) = middle;
    }
    side = enough;
}

// A new frame size is taken only while the frame's right and bottom edges stay on
// the picture; otherwise the frame keeps its last accepted size.
bool TrySize(ViewState& v, std::int32_t w, std::int32_t h) {
    if (Wide(v.FrameLeft) + w > Wide(v.ImageLeft) + v.ScaledWidth ||
        Wide(v.FrameTop) + h > Wide(v.ImageTop) + v.ScaledHeight)
        return false;
    v.FrameWidth = w;
    v.FrameHeight = h;
    return true;
}

bool SizeWidth(ViewState& v, std::int32_t x) {
    if (!UsableRatio(v.AspectRatio)) return false;
    std::int32_t w = static_cast<std::int32_t>(Wide(x) - v.FrameLeft);
    const auto heightOf = [&](std::int32_t width) { return HeightForWidth(width, v.AspectRatio); };
    KeepAtLeastOnePixel(w, heightOf);
    return TrySize(v, w, heightOf(w));
}

bool SizeHeight(ViewState& v, std::int32_t y) {
    if (!UsableRatio(v.AspectRatio)) return false;
    std::int32_t h = static_cast<std::int32_t>(Wide(y) - v.FrameTop);
    const auto widthOf = [&](std::int32_t height) { return WidthForHeight(height, v.AspectRatio); };
    KeepAtLeastOnePixel(h, widthOf);
    return TrySize(v, widthOf(h), h);
}

// When a bound stops the frame, the anchor moves to the pointer and the base to
// the bound, so the frame follows again as soon as the pointer turns back.
void MoveFrame(ViewState& v, std::int32_t x, std::int32_t y) {
    const Wide l = Wide(x) - v.DragAnchorX + v.DragBaseLeft;
    const Wide t = Wide(y) - v.DragAnchorY + v.DragBaseTop;
    v.FrameLeft = static_cast<std::int32_t>(l);
    v.FrameTop = static_cast<std::int32_t>(t);
    if (l < 0) {
        v.FrameLeft = 0;
        v.DragAnchorX = x;
        v.DragBaseLeft = 0;
    }
    if (t < 0) {
        v.FrameTop = 0;
        v.DragAnchorY = y;
        v.DragBaseTop = 0;
    }
    // The far bounds compare the unclamped position and win over the near ones.
    if (Wide(v.ImageLeft) + v.ScaledWidth < l + v.FrameWidth) {
        v.FrameLeft = static_cast<std::int32_t>(Wide(v.ImageLeft) + v.ScaledWidth - v.FrameWidth);
        v.DragAnchorX = x;
        v.DragBaseLeft = v.FrameLeft;
    }
    if (Wide(v.ImageTop) + v.ScaledHeight < t + v.FrameHeight) {
        v.FrameTop = static_cast<std::int32_t>(Wide(v.ImageTop) + v.ScaledHeight - v.FrameHeight);
        v.DragAnchorY = y;
        v.DragBaseTop = v.FrameTop;
    }
}

// One axis of a pan: the near bound first, then the far bound of the view area.
void PanAxis(std::int32_t pointer, std::int32_t& anchor, std::int32_t& base, std::int32_t& offset,
             std::int32_t scaledSize, std::int32_t viewSize) {
    const Wide n = Wide(pointer) - anchor + base;
    offset = static_cast<std::int32_t>(n);
    if (n > 0) {
        offset = 0;
        anchor = pointer;
        base = 0;
    }
    if (n + scaledSize < viewSize) {
        offset = viewSize - scaledSize;
        anchor = pointer;
        base = offset;
    }
}

}  // namespace

DragTarget DragTargetAt(const ViewState& v, std::int32_t x, std::int32_t y) {
    const auto onHandle = [&](Wide cx, Wide cy) {
        return Between(cx - kHandleRadius, x, cx + kHandleRadius) && Between(cy - kHandleRadius, y, cy + kHandleRadius);
    };
    if (onHandle(Wide(v.FrameLeft) + v.FrameWidth, Wide(v.FrameTop) + v.FrameHeight / 2)) return DragTarget::WidthHandle;
    if (onHandle(Wide(v.FrameLeft) + v.FrameWidth / 2, Wide(v.FrameTop) + v.FrameHeight)) return DragTarget::HeightHandle;
    const bool inside = Between(v.FrameLeft, x, Wide(v.FrameLeft) + v.FrameWidth) &&
                        Between(v.FrameTop, y, Wide(v.FrameTop) + v.FrameHeight);
    return inside ? DragTarget::Frame : DragTarget::Pan;
}

CursorShape PointerShape(const ViewState& v, DragTarget target) {
    switch (target) {
        case DragTarget::WidthHandle: return CursorShape::SizeHorizontal;
        case DragTarget::HeightHandle: return CursorShape::SizeVertical;
        case DragTarget::Frame: return CursorShape::SizeAll;
        case DragTarget::Pan: break;
    }
    return v.FitsHorizontally && v.FitsVertically ? CursorShape::Arrow : CursorShape::SizeAll;
}

void MouseDown(ViewState& v, std::int32_t x, std::int32_t y) {
    v.PanAnchorX = x;
    v.PanAnchorY = y;
    v.PanBaseLeft = v.ImageLeft;
    v.PanBaseTop = v.ImageTop;
    v.Drag = DragTargetAt(v, x, y);
    if (v.Drag == DragTarget::Frame) {
        v.DragAnchorX = x;
        v.DragAnchorY = y;
        v.DragBaseLeft = v.FrameLeft;
        v.DragBaseTop = v.FrameTop;
    }
}

void MouseUp(ViewState& v) { v.Drag = DragTarget::Pan; }

MoveOutcome MouseMove(ViewState& v, ClientSize client, ButtonsAndKeys held, std::int32_t x, std::int32_t y) {
    MoveOutcome out;
    out.cursor = PointerShape(v, DragTargetAt(v, x, y));
    if (!held.onlyLeftButton()) return out;
    // Cut to the client area rather than the view area: the view's bottom row lies
    // in the 20 rows kept for the status strip, and the frame is painted there too.
    const ClientRect clientArea{0, 0, client.width, client.height};
    const ClientRect frameBefore = FramePixels(v.FrameLeft, v.FrameTop, v.FrameWidth, v.FrameHeight, clientArea);
    const auto frameChanged = [&] {
        ++out.repaintCount;
        out.changed = BoundingRect(frameBefore, FramePixels(v.FrameLeft, v.FrameTop, v.FrameWidth, v.FrameHeight, clientArea));
    };
    switch (v.Drag) {
        case DragTarget::WidthHandle:
            if (SizeWidth(v, x)) frameChanged();
            break;
        case DragTarget::HeightHandle:
            if (SizeHeight(v, y)) frameChanged();
            break;
        case DragTarget::Frame:
            MoveFrame(v, x, y);
            frameChanged();
            break;
        case DragTarget::Pan:
            if (!v.FitsHorizontally) {
                PanAxis(x, v.PanAnchorX, v.PanBaseLeft, v.ImageLeft, v.ScaledWidth, client.width);
                ++out.repaintCount;
            }
            if (!v.FitsVertically) {
                PanAxis(y, v.PanAnchorY, v.PanBaseTop, v.ImageTop, v.ScaledHeight, client.viewHeight());
                ++out.repaintCount;
            }
            break;
    }
    return out;
}

void SimulatePress(ViewState& v) { MouseDown(v, 0, 0); }

}  // namespace kadrix
