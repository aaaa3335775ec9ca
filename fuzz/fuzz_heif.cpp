// Any bytes: a picture or an ImageFormatError, nothing else.
#include <cstddef>
#include <cstdint>

#include "formats/image_format_error.h"
#include "formats/picture_metadata.h"
#include "formats/heif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kadrix::PictureMetadata metadata;
    try {
        kadrix::ReadHeif({data, size}, metadata);
    } catch (const kadrix::ImageFormatError&) {
    }
    return 0;
}
