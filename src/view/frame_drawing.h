#pragma once

#include <cstdint>

#include "base/picture.h"
#include "program/view_state.h"

namespace kadrix {

constexpr Pixel kFrameBlue = MakePixel(0, 0, 255);
constexpr Pixel kFrameWhite = MakePixel(255, 255, 255);
// In place of the blue while a save would enlarge the frame's picture pixels:
// the red of a warning, which the white dashes still set off on a red picture.
constexpr Pixel kFrameWarning = MakePixel(255, 0, 0);
// A handle reaches this far around its centre: 9 x 9 pixels.
constexpr std::int32_t kHandleRadius = 4;
// The white dashes on the outline: this long, as long apart, the first this far
// from each edge's first end.
constexpr std::int32_t kDashLength = 5;
constexpr std::int32_t kDashPeriod = 2 * kDashLength;

// The frame with its top-left corner at (left, top): an outline of
// (width + 1) x (height + 1) pixels in colour (blue, or kFrameWarning), white
// dashes 5 on / 5 off starting 5 pixels from each edge's first end, and the two
// 9 x 9 handles, of the same colours, in the middle of the right and bottom
// edges. Only pixels inside clip are painted; clip lies on the canvas. Without
// clip, the whole canvas.
void DrawFrame(Picture& canvas, const ClientRect& clip, std::int32_t left, std::int32_t top, std::int32_t width,
               std::int32_t height, Pixel colour = kFrameBlue);
void DrawFrame(Picture& canvas, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
               Pixel colour = kFrameBlue);

// The smallest rectangle holding every pixel DrawFrame paints for that frame,
// outline and handles, cut to clip; empty when none of them lies inside.
ClientRect FramePixels(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                       const ClientRect& clip);

// Composes the part area of the view (cut to the canvas) and leaves the rest of
// the canvas alone: background, the display picture at (x, y) with pixels of its
// transparent colour left unpainted, then the frame, in frameColour, on top. Each
// pixel comes out as a composition of the whole view would make it. Without
// area, the whole canvas.
void ComposeView(Picture& canvas, const ClientRect& area, Pixel background, const Picture& display, std::int32_t x,
                 std::int32_t y, std::int32_t frameLeft, std::int32_t frameTop, std::int32_t frameWidth,
                 std::int32_t frameHeight, Pixel frameColour = kFrameBlue);
void ComposeView(Picture& canvas, Pixel background, const Picture& display, std::int32_t x, std::int32_t y,
                 std::int32_t frameLeft, std::int32_t frameTop, std::int32_t frameWidth, std::int32_t frameHeight,
                 Pixel frameColour = kFrameBlue);

}  // namespace kadrix
