#include "formats/picture_file.h"

#include <span>
#include <vector>

#include "base/error.h"
#include "base/file_bytes.h"
#include "formats/bmp_reader.h"
#include "formats/gif_reader.h"
#include "formats/image_format_error.h"
#include "formats/png_reader.h"

namespace kadrix {
namespace {

// The bytes of the file, failing as a reader of the extension's format would.
std::vector<std::uint8_t> FileBytesFor(const std::string& path, std::optional<ImageFormat> byExtension) {
    if (!byExtension) {
        try {
            return ReadFileBytes(path);
        } catch (const UserError&) {
            throw UnsupportedFormat();
        }
    }
    switch (*byExtension) {
        case ImageFormat::Jpeg:
        case ImageFormat::Bmp: return ReadFileBytes(path);
        default: return ReadImageFileBytes(path);
    }
}

Picture ReadAs(ImageFormat format, std::span<const std::uint8_t> bytes, const ReadOptions&, PictureFile& file) {
    switch (format) {
        case ImageFormat::Jpeg: {
            Picture picture;
            if (!bytes.empty()) file.jpegHeader = ReadJpegHeader(bytes);
            DecodeJpeg(bytes, picture);
            return picture;
        }
        case ImageFormat::Bmp: return ReadBmp(bytes);
        case ImageFormat::Gif: return ReadGif(bytes);
        case ImageFormat::Png: return ReadPng(bytes);
        case ImageFormat::Heif:
        case ImageFormat::Webp: break;
    }
    throw UnsupportedFormat();
}

}  // namespace

PictureFile ReadPictureFile(const std::string& path, std::optional<ImageFormat> byExtension,
                            const ReadOptions& options) {
    std::vector<std::uint8_t> bytes = FileBytesFor(path, byExtension);
    const std::span<const std::uint8_t> all(bytes);
    const std::optional<ImageFormat> bySignature = FormatOfSignature(all.first(std::min(all.size(), kSignatureBytes)));
    const std::optional<ImageFormat> format = bySignature ? bySignature : byExtension;
    if (!format) throw UnsupportedFormat();

    PictureFile file;
    file.format = *format;
    file.picture = ReadAs(*format, all, options, file);
    return file;
}

}  // namespace kadrix
