/*
 * Places a frame of the target's shape inside a picture, in whole pixels. The anchor becomes one
 * side per axis, LargestFrame shortens at most one dimension, and Start turns what is left on each
 * axis into an offset. AnchorOfName gives nothing unless the name matches a table entry exactly.
 */
#include "batch/frame_rect.h"

#include <algorithm>

namespace kadrix {
namespace {

// Where along one axis the frame starts: -1 at the low end, 0 centred, 1 at the high end.
struct Sides {
    int x = 0, y = 0;
};

Sides SidesOf(Anchor anchor) {
    switch (anchor) {
        case Anchor::Center: return {0, 0};
        case Anchor::Top: return {0, -1};
        case Anchor::Bottom: return {0, 1};
        case Anchor::Left: return {-1, 0};
        case Anchor::Right: return {1, 0};
        case Anchor::TopLeft: return {-1, -1};
        case Anchor::TopRight: return {1, -1};
        case Anchor::BottomLeft: return {-1, 1};
        case Anchor::BottomRight: return {1, 1};
    }
    // A value outside the enumeration counts as centred.
    return {0, 0};
}

std::int32_t Start(std::int32_t leftover, int side) {
    return side < 0 ? 0 : side > 0 ? leftover : leftover / 2;
}

}  // namespace

std::optional<Anchor> AnchorOfName(std::string_view name) {
    for (const AnchorName& a : kAnchorNames)
        if (a.name == name) return a.anchor;
    return std::nullopt;
}

SourceRect LargestFrame(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t targetWidth,
                        std::int32_t targetHeight, Anchor anchor) {
    // Products of two 32-bit sides fit in 64 bits.
    const std::int64_t sw = sourceWidth, sh = sourceHeight, tw = targetWidth, th = targetHeight;
    std::int64_t w = sw, h = sh;
    // Cross-multiplying compares the shapes without a rounded quotient. A 4000 x 3000 picture for
    // 240 x 320 gives 1280000 >= 720000, so the width becomes 3000 * 240 / 320 = 2250, and a
    // centred frame starts at 1750 / 2 = 875.
    if (sw * th >= sh * tw)
        w = std::max<std::int64_t>(1, sh * tw / th);
    else
        h = std::max<std::int64_t>(1, sw * th / tw);
    const Sides sides = SidesOf(anchor);
    return {Start(sourceWidth - std::int32_t(w), sides.x), Start(sourceHeight - std::int32_t(h), sides.y),
            std::int32_t(w), std::int32_t(h)};
}

}  // namespace kadrix
