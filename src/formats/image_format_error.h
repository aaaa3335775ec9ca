#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kadrix {

// Any failure of the GIF, PNG, HEIF or WebP reader, a missing file included. The opening
// code answers every one with the same "Image format error" box, so the text is
// fixed (but for a HEIF file that needs a newer libheif); reason() keeps what
// went wrong for tests.
class ImageFormatError : public std::runtime_error {
public:
    explicit ImageFormatError(std::string reason) : std::runtime_error("Image format error"), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

protected:
    // For a failure whose text names its cause.
    ImageFormatError(std::string reason, const std::string& text) : std::runtime_error(text), reason_(std::move(reason)) {}

private:
    std::string reason_;
};

// Every byte of a GIF or PNG file; one that cannot be read is an ImageFormatError.
std::vector<std::uint8_t> ReadImageFileBytes(const std::string& path);

}  // namespace kadrix
