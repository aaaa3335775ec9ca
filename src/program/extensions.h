#pragma once

#include <optional>
#include <string_view>

namespace kadrix {

enum class ImageFormat { Bmp, Jpeg, Gif, Png };

// The picture files the program opens, by lower-cased extension. Opening, the
// folder list and the open dialog's filter all go by this table.
struct ImageExtension {
    std::string_view lower;
    ImageFormat format;
};

inline constexpr ImageExtension kImageExtensions[] = {
    {".bmp", ImageFormat::Bmp}, {".jpg", ImageFormat::Jpeg}, {".jpeg", ImageFormat::Jpeg},
    {".gif", ImageFormat::Gif}, {".png", ImageFormat::Png},
};

constexpr std::optional<ImageFormat> FormatOfExtension(std::string_view lowerExtension) {
    for (const ImageExtension& e : kImageExtensions)
        if (e.lower == lowerExtension) return e.format;
    return std::nullopt;
}

constexpr bool IsImageExtension(std::string_view lowerExtension) {
    return FormatOfExtension(lowerExtension).has_value();
}

// The open dialog's filter over the same extensions: five choices, the first preselected.
inline constexpr const char* kOpenFilter =
    "All accessible (*.bmp, *jpg, *jpeg, *gif, *png)|*.BMP;*.JPG;*.JPEG;*.GIF;*.PNG|BMP (*.bmp)|*.BMP|"
    "JPEG (*.jpg, *.jpeg)|*.JPG;*.JPEG|GIF (*.gif)|*.GIF|PNG (*.png)|*.PNG";

}  // namespace kadrix
