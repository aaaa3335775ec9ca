#pragma once

#include <stdexcept>
#include <string>

#include "base/translation.h"

namespace kadrix {

// A GIF, PNG, HEIF or WebP file whose bytes the reader refuses. The window
// answers every one with the same "Image format error" box, so the text is
// fixed, but for a HEIF file that needs a newer libheif, whose text says so;
// reason() keeps what went wrong for tests.
class ImageFormatError : public std::runtime_error {
public:
    explicit ImageFormatError(std::string reason)
        : std::runtime_error(Translated("Image format error")), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

protected:
    // For a failure whose text names its cause.
    ImageFormatError(std::string reason, const std::string& text) : std::runtime_error(text), reason_(std::move(reason)) {}

private:
    std::string reason_;
};

}  // namespace kadrix
