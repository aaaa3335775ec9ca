// Any bytes as what a photo file says about its pixels: the JPEG segments the
// metadata is taken from, an EXIF block for the orientation, and an ICC profile
// applied to a small picture. Nothing may come out but a result.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/colour_profile.h"
#include "formats/jpeg_metadata.h"
#include "formats/orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const kadrix::PictureMetadata metadata = kadrix::ReadJpegMetadata(bytes);
    kadrix::Picture picture(7, 5, kadrix::MakePixel(10, 200, 90));
    kadrix::TurnUpright(picture, kadrix::ExifOrientation(bytes));
    kadrix::TurnUpright(picture, kadrix::ExifOrientation(metadata.exif));
    const auto model = static_cast<kadrix::SampleModel>(size % 4);
    kadrix::ConvertToSrgb(picture, model, bytes);
    kadrix::ConvertToSrgb(picture, kadrix::SampleModel::Rgb, metadata.iccProfile);
    return 0;
}
