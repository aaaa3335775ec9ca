#pragma once

#include <cstdint>

#include "base/picture.h"
#include "pixels/cpu_features.h"

namespace kadrix {

// Halving by exact 2 x 2 blocks with AVX2, eight output pixels at a time: out[i] takes
// per channel (a + b + c + d + 2) / 4 of top[2i], top[2i + 1], bottom[2i] and
// bottom[2i + 1]. Covers the whole groups of eight in width and returns how many
// output pixels that is; the caller finishes the rest with the plain rows.
KADRIX_FAST_PIXEL_CODE std::int32_t HalveRowAvx2(Pixel* out, const Pixel* top, const Pixel* bottom,
                                                 std::int32_t width);

}  // namespace kadrix
