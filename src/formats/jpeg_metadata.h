#pragma once

#include <cstdint>
#include <span>

#include "formats/picture_metadata.h"

namespace kadrix {

// The EXIF block (the first APP1 segment starting "Exif\0\0") and the ICC
// profile (APP2 "ICC_PROFILE" chunks, joined by their sequence numbers in
// whatever order they come) of a JPEG file, read from its segments before the
// first scan. A profile with a chunk missing, doubled or numbered beyond its
// count is left out; so is anything past the end of the data.
PictureMetadata ReadJpegMetadata(std::span<const std::uint8_t> data);

}  // namespace kadrix
