#pragma once

#include <cstdint>

#include "base/picture.h"
#include "pixels/cpu_features.h"

namespace kadrix {

// The largest block BlockMeans takes: its sums fit 16-bit lanes down a column and its
// means come out exact.
constexpr std::int32_t kMostBlockPixels = 255;

// Fills destination, pixel (i, j) with the rounded mean of the fx x fy block of whole
// source pixels from (x + i * fx, y + j * fy): integer sums, exact means, no weights.
// Every block lies inside source and fx * fy is at most kMostBlockPixels. code
// chooses between the fast and the plain code, which give the same pixels.
void BlockMeans(const Picture& source, std::int32_t x, std::int32_t y, std::int32_t fx, std::int32_t fy,
                Picture& destination, PixelCode code = PixelCode::Best);

}  // namespace kadrix
