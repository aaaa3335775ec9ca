#pragma once

#include <cstdint>
#include <span>

#include "base/picture.h"

namespace kadrix {

// The first frame of a GIF file. A frame exactly as large as the logical screen
// is the picture; any other is painted at its offset onto a white picture of the
// screen's size, clipped to it. The transparent index is not applied: every
// pixel shows the colour its table stores. Any failure is an ImageFormatError.
Picture ReadGif(std::span<const std::uint8_t> bytes);

}  // namespace kadrix
