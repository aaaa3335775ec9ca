#pragma once

#include <array>
#include <string_view>

namespace kadrix {

// The accepted file extensions, compared with a lower-cased extension.
inline constexpr std::array<std::string_view, 5> ImageExtensions{".bmp", ".jpg", ".jpeg", ".gif", ".png"};

constexpr bool IsImageExtension(std::string_view lowerExtension) {
    for (auto e : ImageExtensions)
        if (e == lowerExtension) return true;
    return false;
}

}  // namespace kadrix
