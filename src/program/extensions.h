#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/image_format.h"

namespace kadrix {

// The picture files the program opens, by lower-cased extension. Opening, the
// folder list and the open dialog's filter all go by this table.
struct ImageExtension {
    std::string_view lower;
    ImageFormat format;
};

// The desktop entry claims the MIME types of these files, so the table holds every
// extension the desktop's MIME database gives them (.dib: a BMP file; .jpe, .jfif: JPEG;
// .hif: HEIF; .avifs: an AVIF sequence, whose primary picture is read).
inline constexpr ImageExtension kImageExtensions[] = {
    {".bmp", ImageFormat::Bmp},   {".dib", ImageFormat::Bmp},    {".jpg", ImageFormat::Jpeg},
    {".jpeg", ImageFormat::Jpeg}, {".jpe", ImageFormat::Jpeg},   {".jfif", ImageFormat::Jpeg},
    {".gif", ImageFormat::Gif},   {".png", ImageFormat::Png},    {".heic", ImageFormat::Heif},
    {".heif", ImageFormat::Heif}, {".hif", ImageFormat::Heif},   {".avif", ImageFormat::Heif},
    {".avifs", ImageFormat::Heif}, {".webp", ImageFormat::Webp},
};

constexpr std::optional<ImageFormat> FormatOfExtension(std::string_view lowerExtension) {
    for (const ImageExtension& e : kImageExtensions)
        if (e.lower == lowerExtension) return e.format;
    return std::nullopt;
}

constexpr bool IsImageExtension(std::string_view lowerExtension) {
    return FormatOfExtension(lowerExtension).has_value();
}

// The formats by name, in the order the open dialog offers them.
struct ImageFormatName {
    ImageFormat format;
    std::string_view name;
};
inline constexpr ImageFormatName kImageFormatNames[] = {
    {ImageFormat::Bmp, "BMP"},         {ImageFormat::Jpeg, "JPEG"}, {ImageFormat::Gif, "GIF"},
    {ImageFormat::Png, "PNG"},         {ImageFormat::Heif, "HEIF"}, {ImageFormat::Webp, "WebP"}};

// The open dialog's filter over the extensions of the table, "description|patterns|...":
// every picture file first, preselected, then one choice a format.
std::string OpenDialogFilter();

}  // namespace kadrix
