#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/picture_limit.h"
#include "base/translation.h"

namespace kadrix {

// A GIF, PNG, HEIF or WebP file whose bytes the reader refuses. The window
// answers every one with the same "Image format error" box, so the text is
// fixed, but for a failure whose text names its cause (namesCause()): a HEIF
// file that needs a newer libheif, a picture beyond the picture limit.
// reason() keeps what went wrong for tests.
class ImageFormatError : public std::runtime_error {
public:
    explicit ImageFormatError(std::string reason)
        : std::runtime_error(Translated("Image format error")), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }
    // Whether what() says more than "Image format error", and so is shown as it is.
    bool namesCause() const { return namesCause_; }

protected:
    // For a failure whose text names its cause.
    ImageFormatError(std::string reason, const std::string& text)
        : std::runtime_error(text), reason_(std::move(reason)), namesCause_(true) {}

private:
    std::string reason_;
    bool namesCause_ = false;
};

// Megapixels as the message shows them: rounded up, so that a picture just
// over the limit never reads as the limit itself.
inline std::string MegapixelsText(std::uint64_t width, std::uint64_t height) {
    return std::to_string(std::uint64_t(std::ceil(double(width) * double(height) / 1e6)));
}

// A picture larger than the picture limit: "The picture is 200 megapixels;
// Kadrix opens pictures up to 900". The window and kadrix-batch show it as it
// is (kadrix-batch after the file's name); reason() is `reason`.
class PictureTooLarge : public ImageFormatError {
public:
    PictureTooLarge(std::uint64_t width, std::uint64_t height, std::string reason)
        : ImageFormatError(std::move(reason),
                           // TRANSLATORS: {1} and {2} are whole numbers of megapixels.
                           Filled(Translated("The picture is {1} megapixels; Kadrix opens pictures up to {2}"),
                                  {MegapixelsText(width, height), std::to_string(kMaxPicturePixels / 1000000)})) {}
};

// Throws PictureTooLarge, with `reason`, for a size beyond the picture limit.
inline void CheckPictureLimit(std::uint64_t width, std::uint64_t height,
                              const std::string& reason = Translated("picture too large")) {
    if (!WithinPictureLimit(width, height)) throw PictureTooLarge(width, height, reason);
}

}  // namespace kadrix
