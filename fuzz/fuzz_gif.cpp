// Any bytes: a picture or an ImageFormatError, nothing else.
#include <cstddef>
#include <cstdint>

#include "formats/gif_reader.h"
#include "formats/image_format_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        kadrix::ReadGif({data, size});
    } catch (const kadrix::ImageFormatError&) {
    }
    return 0;
}
