#pragma once

#include <cstdint>

#include "base/picture.h"

namespace kadrix {

constexpr Pixel kFrameBlue = MakePixel(0, 0, 255);
constexpr Pixel kFrameWhite = MakePixel(255, 255, 255);

// The frame with its top-left corner at (left, top): a blue outline of
// (width + 1) x (height + 1) pixels, white dashes 5 on / 5 off starting 5 pixels
// from each edge's first end, and the two 9 x 9 handles in the middle of the
// right and bottom edges. Pixels outside the canvas are clipped.
void DrawFrame(Picture& canvas, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

// A whole repaint of the view: background, the display picture at (x, y) with
// pixels of its transparent colour left unpainted, then the frame on top.
void ComposeView(Picture& canvas, Pixel background, const Picture& display, std::int32_t x, std::int32_t y,
                 std::int32_t frameLeft, std::int32_t frameTop, std::int32_t frameWidth, std::int32_t frameHeight);

}  // namespace kadrix
