#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kadrix {

// The kinds of picture file the program reads.
enum class ImageFormat { Bmp, Jpeg, Gif, Png, Heif, Webp };

// The format whose signature the file's first bytes carry, whatever the file is
// called: messengers and web pages save WebP and PNG files under ".jpg" names.
// kSignatureBytes are enough for every signature; fewer give what they can tell.
inline constexpr std::size_t kSignatureBytes = 32;
std::optional<ImageFormat> FormatOfSignature(std::span<const std::uint8_t> firstBytes);

}  // namespace kadrix
