#pragma once

#include <cstdint>
#include <span>

#include "base/picture.h"

namespace kadrix {

// A Windows bitmap file: "BM", then a Windows (40-byte, V4, V5 and the 52/56-byte
// variants) or OS/2 (12- and 64-byte) header, 1/4/8/16/24/32 bits per pixel,
// uncompressed, bit fields, RLE8 or RLE4, rows bottom-up or top-down.
// No bytes at all give an empty picture. Anything else this reader cannot take
// apart completely gives the error "Bitmap image is not valid".
Picture ReadBmp(std::span<const std::uint8_t> bytes);

}  // namespace kadrix
