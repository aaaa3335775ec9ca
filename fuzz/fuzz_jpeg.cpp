// Any bytes through the codec as the program uses it: load, decode, and for
// small pictures encode again at a quality taken from the data. Only "JPEG
// error #n" may come out.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "base/error.h"
#include "formats/jpeg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        kadrix::JpegCodec codec;
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        codec.loadFromStream(in);
        const kadrix::Picture& picture = codec.picture();
        if (picture.pixelCount() <= 256 * 256 && size > 0) {
            codec.setQuality(data[size - 1] % 101);
            codec.assign(picture);
            std::ostringstream out;
            codec.saveToStream(out);
        }
    } catch (const kadrix::UserError&) {
    }
    return 0;
}
