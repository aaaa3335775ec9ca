#pragma once

#include <cstdint>
#include <vector>

namespace kadrix {

// What a file says about its pixels beyond the pixels themselves, as its reader
// found it; the caller decides what to apply.
struct PictureMetadata {
    // The embedded ICC profile, whole (JPEG's chunks joined in order); empty when none.
    std::vector<std::uint8_t> iccProfile;
    // The EXIF block from its TIFF header ("II*\0" or "MM\0*") on; empty when none.
    std::vector<std::uint8_t> exif;
    // The file stores grey samples, which only a grey profile describes.
    bool greySamples = false;
};

}  // namespace kadrix
