#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "base/picture.h"
#include "formats/picture_metadata.h"

namespace kadrix {

// The primary image of a HEIF file (HEIC or AVIF) through libheif, with the
// file's rotation, mirroring and cropping applied: colour samples of more than
// 8 bits rounded to 8, alpha shown over white. metadata.iccProfile gets the
// file's ICC profile (an nclx colour description is not one); metadata.exif
// stays empty, as the orientation it might carry is already applied. A picture
// beyond the picture limit is refused before it is decoded. Any failure is an
// ImageFormatError; `stop` made true gives ReadStopped, before the decode or
// right after it.
Picture ReadHeif(std::span<const std::uint8_t> bytes, PictureMetadata& metadata,
                 const std::atomic<bool>* stop = nullptr);

}  // namespace kadrix
