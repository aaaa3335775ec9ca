// Any bytes: a picture or an ImageFormatError, nothing else.
#include <cstddef>
#include <cstdint>

#include "formats/image_format_error.h"
#include "formats/png_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        kadrix::ReadPng({data, size});
    } catch (const kadrix::ImageFormatError&) {
    }
    return 0;
}
