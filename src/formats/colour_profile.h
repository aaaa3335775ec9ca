#pragma once

#include <cstdint>
#include <span>

#include "base/picture.h"

namespace kadrix {

// What the samples of a decoded picture stand for, and so which kind of ICC
// profile can describe them.
enum class SampleModel {
    Rgb,   // colour pixels
    Grey,  // grey pixels: red, green and blue equal
    // Inks of a CMYK or YCCK JPEG, not yet pixels: C, M, Y and K in the four
    // bytes of each pixel, in memory order; inverted as Adobe's files store them.
    Cmyk,
    InvertedCmyk,
};

// Converts a picture described by an embedded ICC profile to sRGB in place with
// Little CMS: relative colorimetric with black-point compensation. Inks become
// pixels. False, with the picture untouched, when the profile cannot be used:
// broken, of another colour space than the samples, or not convertible. A
// profile that maps every colour to itself (sRGB itself, under any name)
// changes nothing. Pixels come out opaque.
bool ConvertToSrgb(Picture& picture, SampleModel model, std::span<const std::uint8_t> iccProfile);

}  // namespace kadrix
