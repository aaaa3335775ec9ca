/*
 * Reads a picture file whole, rethrowing a UserError as an ImageFormatError whose reason() keeps
 * the original text.
 */
#include "formats/image_format_error.h"

#include "base/error.h"
#include "base/file_bytes.h"

namespace kadrix {

std::vector<std::uint8_t> ReadImageFileBytes(const std::string& path) {
    try {
        return ReadFileBytes(path);
    } catch (const UserError& error) {
        throw ImageFormatError(error.what());
    }
}

}  // namespace kadrix
