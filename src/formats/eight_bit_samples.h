#pragma once

#include <cstdint>

#include "base/picture.h"

namespace kadrix {

// How the HEIF and WebP readers bring what a decoder delivers to the opaque
// 8-bit colours of a Picture.

// A sample of maxValue + 1 levels (maxValue > 0) on 0..255, rounded half up:
// v * 255 / maxValue is (2 * v * 255 + maxValue) / (2 * maxValue) in whole
// numbers. A value beyond maxValue counts as maxValue.
constexpr std::uint8_t SampleTo8Bits(std::uint32_t value, std::uint32_t maxValue) {
    const std::uint64_t v = value < maxValue ? value : maxValue;
    return std::uint8_t((2 * v * 255 + maxValue) / (2 * std::uint64_t(maxValue)));
}

// A colour sample c of alpha a shown over white: (c * a + 255 * (255 - a)) / 255,
// rounded. The numerator is a whole number and 255 is odd, so it never lies
// halfway and adding 127 before dividing rounds it to nearest.
constexpr std::uint8_t OverWhite(std::uint8_t c, std::uint8_t a) {
    return std::uint8_t((unsigned(c) * a + 255u * (255u - a) + 127u) / 255u);
}

// A pixel 0xAARRGGBB (not premultiplied) shown over white, made opaque.
constexpr Pixel OverWhite(std::uint32_t argb) {
    const auto a = std::uint8_t(argb >> 24);
    if (a == 255) return argb;
    return MakePixel(OverWhite(RedOf(argb), a), OverWhite(GreenOf(argb), a), OverWhite(BlueOf(argb), a));
}

}  // namespace kadrix
