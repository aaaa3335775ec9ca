#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "base/picture.h"
#include "formats/picture_metadata.h"

namespace kadrix {

// A WebP file through libwebp: lossy or lossless, alpha shown over white; of an
// animation its first frame as the canvas shows it (what the frame leaves
// uncovered is transparent, so white). metadata gets the ICCP chunk as the ICC
// profile and the EXIF chunk from its TIFF header on. The file must be whole
// and well formed for libwebp's demuxer; a canvas beyond the picture limit is
// refused before anything is allocated for it. Any failure is an
// ImageFormatError; `stop` made true gives ReadStopped, before the decode or
// right after it.
Picture ReadWebp(std::span<const std::uint8_t> bytes, PictureMetadata& metadata,
                 const std::atomic<bool>* stop = nullptr);

}  // namespace kadrix
