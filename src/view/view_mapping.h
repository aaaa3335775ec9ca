#pragma once

#include <cstdint>

namespace kadrix {

// Source picture pixels and window pixels: the one mapping that the shown
// picture's size, the saved picture's source rectangle and the frame position
// dialog share. The view shows the source scaled to percent, its origin at the
// window's ImageLeft, ImageTop.

// A source length or position as pixels of the shown picture: Round(n * 0.01 * percent).
std::int32_t ShownPixels(std::int32_t sourcePixels, std::int32_t percent);

// Pixels of the shown picture as source pixels: Round(n / percent * 100), each
// step rounded to 64 significant bits, then rounded once to a whole number.
// Dividing first matters at halves: 47 / 40 * 100 lies just below 117.5, while
// 4700 / 40 would be exactly 117.5. percent must not be 0.
std::int32_t SourcePixels(std::int64_t shownPixels, std::int32_t percent);

// The pixel of the shown picture under window position x, its origin at offset.
// The view never puts the origin right of or below the window's (ClampImageOffset);
// should a positive offset come, it counts by its magnitude, as saving always took it.
inline std::int64_t ShownFromWindow(std::int32_t x, std::int32_t offset) {
    return (offset < 0 ? -std::int64_t(offset) : std::int64_t(offset)) + x;
}
// The window position of pixel p of the shown picture.
inline std::int32_t WindowFromShown(std::int32_t p, std::int32_t offset) { return p + offset; }

}  // namespace kadrix
