#include "formats/image_format.h"

#include <algorithm>
#include <string_view>

namespace kadrix {
namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view signature, std::size_t at = 0) {
    return bytes.size() >= at + signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin() + std::ptrdiff_t(at),
                      [](char s, std::uint8_t b) { return std::uint8_t(s) == b; });
}

// An ISO base media file ("....ftyp<brand>") whose major brand is a HEIF or AVIF one.
bool IsHeif(std::span<const std::uint8_t> bytes) {
    if (!StartsWith(bytes, "ftyp", 4)) return false;
    for (const std::string_view brand : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis"})
        if (StartsWith(bytes, brand, 8)) return true;
    return false;
}

}  // namespace

std::optional<ImageFormat> FormatOfSignature(std::span<const std::uint8_t> bytes) {
    using namespace std::string_view_literals;
    if (StartsWith(bytes, "\xFF\xD8\xFF"sv)) return ImageFormat::Jpeg;
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n"sv)) return ImageFormat::Png;
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return ImageFormat::Gif;
    if (StartsWith(bytes, "RIFF") && StartsWith(bytes, "WEBP", 8)) return ImageFormat::Webp;
    if (IsHeif(bytes)) return ImageFormat::Heif;
    // "BM" alone is too weak a sign to overrule an extension: a BMP file is also
    // taken for one only with a plausible header size after the file header.
    if (StartsWith(bytes, "BM") && bytes.size() >= 18 && bytes[15] == 0 && bytes[16] == 0 && bytes[17] == 0) {
        const unsigned headerSize = bytes[14];
        if (headerSize == 12 || headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 ||
            headerSize == 108 || headerSize == 124)
            return ImageFormat::Bmp;
    }
    return std::nullopt;
}

}  // namespace kadrix
