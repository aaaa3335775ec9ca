/*
 * Turns a picture file's bytes into upright sRGB pixels. The bytes are loaded whole, their format
 * is settled, and one reader decodes them while filling a PictureMetadata that lives only for the
 * call. The colour profile and then the orientation found there are applied to the decoded
 * picture. JPEG takes a longer path, since its inks need their profile before they become pixels
 * and a corner may be shown while decoding goes on.
 */
#include "formats/picture_file.h"

#include <optional>
#include <span>
#include <vector>

#include "base/error.h"
#include "base/file_bytes.h"
#include "formats/bmp_reader.h"
#include "formats/colour_profile.h"
#include "formats/gif_reader.h"
#include "formats/heif_reader.h"
#include "formats/jpeg_metadata.h"
#include "formats/orientation.h"
#include "formats/png_reader.h"
#include "formats/webp_reader.h"

namespace kadrix {
namespace {

void StopIfAsked(const ReadOptions& options) {
    // Relaxed order is enough, as the flag is the one thing read here and no other data depends on
    // it.
    if (options.stop != nullptr && options.stop->load(std::memory_order_relaxed)) throw ReadStopped();
}

// A JPEG file's picture in sRGB: a CMYK file with a profile goes through it
// from its inks, every other file is converted once decoded.
Picture ReadJpegFile(std::span<const std::uint8_t> bytes, const ReadOptions& options, PictureFile& file,
                     PictureMetadata& metadata) {
    Picture picture;
    if (!bytes.empty()) {
        file.jpegHeader = ReadJpegHeader(bytes);
        metadata = ReadJpegMetadata(bytes);
    }
    // The corner goes through the file's colour profile as the whole picture will.
    std::optional<FirstLookRequest> look;
    const FirstLookRequest* request = options.firstLook;
    // A corner of the stored pixels would be the wrong corner once the picture is turned, so look
    // stays empty then. The lambda refers to this function's locals and is good only while it
    // runs.
    if (request != nullptr && (!options.upright || ExifOrientation(metadata.exif) == 1))
        look = FirstLookRequest{request->width, request->height, [&](Picture&& corner, bool final) {
                                    ConvertToSrgb(corner, file.jpegHeader.grey ? SampleModel::Grey : SampleModel::Rgb,
                                                  metadata.iccProfile);
                                    request->show(std::move(corner), final);
                                }, request->begun};
    const JpegInks inks = DecodeJpeg(bytes, picture,
                                     {.stop = options.stop,
                                      .keepInks = !metadata.iccProfile.empty(),
                                      .oneThread = options.oneThread,
                                      .firstLook = look ? &*look : nullptr});
    if (inks != JpegInks::None) {
        const bool inverted = inks == JpegInks::Inverted;
        // When the profile cannot be used, the inks still have to become pixels, so they are
        // converted without it.
        if (!ConvertToSrgb(picture, inverted ? SampleModel::InvertedCmyk : SampleModel::Cmyk, metadata.iccProfile))
            InksToPixels(picture, inverted);
        // Left in place, it would be applied a second time by ReadPictureFile, to pixels that are
        // no longer inks.
        metadata.iccProfile.clear();  // applied
    }
    metadata.greySamples = file.jpegHeader.grey;
    return picture;
}

// BMP and GIF fill no metadata, so the later colour and orientation steps get an empty profile and
// EXIF block for them.
Picture ReadAs(ImageFormat format, std::span<const std::uint8_t> bytes, const ReadOptions& options, PictureFile& file,
               PictureMetadata& metadata) {
    switch (format) {
        case ImageFormat::Jpeg: return ReadJpegFile(bytes, options, file, metadata);
        case ImageFormat::Bmp: return ReadBmp(bytes);
        case ImageFormat::Gif: return ReadGif(bytes);
        case ImageFormat::Png: return ReadPng(bytes, metadata);
        case ImageFormat::Heif: return ReadHeif(bytes, metadata, options.stop);
        case ImageFormat::Webp: return ReadWebp(bytes, metadata, options.stop);
    }
    throw UnsupportedFormat();
}

}  // namespace

PictureFile ReadPictureFile(const std::string& path, std::optional<ImageFormat> byExtension,
                            const ReadOptions& options) {
    std::optional<ImageFormat> readAs;
    return ReadPictureFile(path, byExtension, options, readAs);
}

PictureFile ReadPictureFile(const std::string& path, std::optional<ImageFormat> byExtension,
                            const ReadOptions& options, std::optional<ImageFormat>& readAs) {
    // Clears a value from an earlier call, which would otherwise survive a failed read.
    readAs.reset();
    StopIfAsked(options);
    std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    const std::span<const std::uint8_t> all(bytes);
    // The minimum keeps first() within a file shorter than kSignatureBytes.
    const std::optional<ImageFormat> bySignature = FormatOfSignature(all.first(std::min(all.size(), kSignatureBytes)));
    const std::optional<ImageFormat> format = bySignature ? bySignature : byExtension;
    if (!format) throw UnsupportedFormat();
    readAs = format;

    PictureFile file;
    file.format = *format;
    PictureMetadata metadata;
    file.picture = ReadAs(*format, all, options, file, metadata);
    // Assigning a new vector gives the memory back, where clear() would keep the capacity; all
    // must not be used from here on.
    bytes = std::vector<std::uint8_t>();  // the file's bytes are not needed beside the pixels any more
    // For BMP, GIF and PNG, whose readers are not given the flag, this is the first check since
    // before the file was loaded.
    StopIfAsked(options);

    // A profile that cannot be used leaves the picture as stored, as does a broken orientation.
    ConvertToSrgb(file.picture, metadata.greySamples ? SampleModel::Grey : SampleModel::Rgb, metadata.iccProfile);
    StopIfAsked(options);
    if (options.upright) TurnUpright(file.picture, ExifOrientation(metadata.exif));
    return file;
}

bool IsReadStopped(const std::exception_ptr& failure) {
    // Rethrowing a null exception_ptr is undefined, so none is answered first.
    if (!failure) return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ReadStopped&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace kadrix
