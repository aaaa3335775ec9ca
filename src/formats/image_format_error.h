#pragma once

#include <stdexcept>
#include <string>

namespace kadrix {

// A GIF, PNG, HEIF or WebP file whose bytes the reader refuses. The window
// answers every one with the same "Image format error" box, so the text is
// fixed; reason() keeps what went wrong for tests.
class ImageFormatError : public std::runtime_error {
public:
    explicit ImageFormatError(std::string reason) : std::runtime_error("Image format error"), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

}  // namespace kadrix
