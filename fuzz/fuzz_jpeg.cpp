// Any bytes through the JPEG library as the program uses it: header, decode
// (split between two cores however small the picture, so that every split
// path is reached), and for small pictures encode again at a quality taken
// from the data. Only "JPEG error #n" may come out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/error.h"
#include "formats/jpeg_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const std::span<const std::uint8_t> bytes(data, size);
        if (size > 0) kadrix::ReadJpegHeader(bytes);
        kadrix::Picture picture;
        kadrix::DecodeJpeg(bytes, picture, {.splitSmall = true});
        if (picture.pixelCount() <= 256 * 256 && size > 0)
            kadrix::EncodeJpeg(picture, std::clamp(data[size - 1] % 101, 1, 100), false);
    } catch (const kadrix::UserError&) {
    }
    return 0;
}
