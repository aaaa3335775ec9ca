#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "output/render_target.h"

namespace kadrix {

// Where the frame sits in the picture along the side it does not fill.
enum class Anchor { Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };

// The anchors by their command-line names ("center", "top-left", ...), in the
// order --help lists them.
struct AnchorName {
    Anchor anchor;
    std::string_view name;
};
inline constexpr AnchorName kAnchorNames[] = {
    {Anchor::Center, "center"},        {Anchor::Top, "top"},           {Anchor::Bottom, "bottom"},
    {Anchor::Left, "left"},            {Anchor::Right, "right"},       {Anchor::TopLeft, "top-left"},
    {Anchor::TopRight, "top-right"},   {Anchor::BottomLeft, "bottom-left"}, {Anchor::BottomRight, "bottom-right"},
};
std::optional<Anchor> AnchorOfName(std::string_view name);

// The largest rectangle of whole source pixels with the target's shape that fits
// in a sourceWidth x sourceHeight picture, placed by the anchor.
//
// Sides, in exact integer arithmetic: when the picture is at least as wide as the
// target (sourceWidth * targetHeight >= sourceHeight * targetWidth) the frame takes
// the whole height and floor(sourceHeight * targetWidth / targetHeight) columns,
// otherwise the whole width and floor(sourceWidth * targetHeight / targetWidth)
// rows; never less than one pixel. The floor keeps the frame inside the picture,
// at most one pixel narrower than the exact shape.
//
// Place: along the side with pixels left over, a centred frame starts at
// floor(leftover / 2), so an odd pixel goes to the right or bottom; "left"/"top"
// start at 0, "right"/"bottom" at leftover. A corner anchor names both sides; a
// side anchor centres the other side.
//
// Every argument is at least 1.
SourceRect LargestFrame(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t targetWidth,
                        std::int32_t targetHeight, Anchor anchor);

}  // namespace kadrix
