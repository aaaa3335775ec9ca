// The split decode held against one decoder: for any bytes, every pixel or the
// error of a decode split between two cores (however small the picture, on
// two threads and taking turns on one) is what one decoder gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "base/error.h"
#include "formats/jpeg_library.h"

namespace {

std::string Decode(std::span<const std::uint8_t> bytes, kadrix::Picture& picture,
                   const kadrix::JpegDecodeControl& control) {
    try {
        kadrix::DecodeJpeg(bytes, picture, control);
        return {};
    } catch (const kadrix::UserError& e) {
        return e.what();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    kadrix::Picture one;
    const std::string oneFailure = Decode(bytes, one, {.oneThread = true});
    for (const bool lockstep : {false, true}) {
        kadrix::Picture split;
        const std::string splitFailure = Decode(bytes, split, {.splitSmall = true, .lockstep = lockstep});
        if (splitFailure != oneFailure) std::abort();
        if (!oneFailure.empty()) continue;
        if (split.width() != one.width() || split.height() != one.height()) std::abort();
        for (int y = 0; y < one.height(); ++y)
            if (std::memcmp(one.row(y), split.row(y), std::size_t(one.width()) * sizeof(kadrix::Pixel)) != 0)
                std::abort();
    }
    return 0;
}
