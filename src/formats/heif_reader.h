#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/picture.h"
#include "formats/image_format_error.h"
#include "formats/picture_metadata.h"

struct heif_context;

namespace kadrix {

// Brings libheif's limits for the context to the picture limit: the most
// pixels a picture may have and, from libheif 1.19, the largest allocation,
// enough for a picture within the limit at 16-bit RGBA, where libheif's
// default of 512 MB refuses a 200-megapixel photo.
void SetLibheifLimits(heif_context* context);

// The primary image of a HEIF file (HEIC or AVIF) through libheif, with the
// file's rotation, mirroring and cropping applied: colour samples of more than
// 8 bits rounded to 8, alpha shown over white. metadata.iccProfile gets the
// file's ICC profile (an nclx colour description is not one); metadata.exif
// stays empty, as the orientation it might carry is already applied. A picture
// beyond the picture limit is refused before it is decoded. Any failure is an
// ImageFormatError, PictureTooLarge for a picture beyond the picture limit,
// NewerLibheifNeeded where a newer libheif reads the file;
// `stop` made true gives ReadStopped, before the decode or right after it.
// The tiles of a gridded picture are decoded on decodingThreads threads, by
// default (0) one for each core.
Picture ReadHeif(std::span<const std::uint8_t> bytes, PictureMetadata& metadata,
                 const std::atomic<bool>* stop = nullptr, int decodingThreads = 0);

// Whether libheif's message, from libheif major.minor, refuses a file that
// libheif 1.17 and newer reads.
bool NewerLibheifReads(int major, int minor, const std::string& message);

// libheif's refusal of a size beyond its limit, which the reader sets to the
// picture limit, made PictureTooLarge (with libheif's message as reason())
// when the size it names is beyond the picture limit: libheif refuses an
// image's header size as the file is read, before the reader sees it.
void ThrowIfLibheifRefusedTheSize(const std::string& message);

// A HEIF file refused by a libheif too old for it. Unlike the other format
// errors, its text names what is missing: "This HEIF file needs a newer libheif
// (1.15 here): " and libheif's message, which reason() keeps alone.
class NewerLibheifNeeded : public ImageFormatError {
public:
    NewerLibheifNeeded(int major, int minor, const std::string& message);
};

}  // namespace kadrix
