#pragma once

#include <cstdint>

namespace kadrix {

// The most pixels a reader allocates for one picture: 30000 x 30000, 3.6 GB at
// four bytes a pixel. Headers promising more are refused before anything is
// allocated. The fuzz targets build with a lower value so that they spend their
// time on the parsers, not on filling huge buffers.
#ifndef KADRIX_MAX_PICTURE_PIXELS
#define KADRIX_MAX_PICTURE_PIXELS 900000000ull
#endif
inline constexpr std::uint64_t kMaxPicturePixels = KADRIX_MAX_PICTURE_PIXELS;

// True when a picture of this size may be allocated. Sizes are taken as 64-bit
// values so that the product of two 32-bit header fields cannot overflow.
constexpr bool WithinPictureLimit(std::uint64_t width, std::uint64_t height) {
    return width <= kMaxPicturePixels && height <= kMaxPicturePixels && width * height <= kMaxPicturePixels;
}

}  // namespace kadrix
