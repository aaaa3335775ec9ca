// Any bytes: a picture or "Bitmap image is not valid", nothing else.
#include <cstddef>
#include <cstdint>

#include "base/error.h"
#include "formats/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        kadrix::ReadBmp({data, size});
    } catch (const kadrix::UserError&) {
    }
    return 0;
}
