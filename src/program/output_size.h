#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kadrix {

// The most pixels a side of a JPEG file can have.
inline constexpr std::int32_t kMaxJpegSide = 65500;

// A size a picture is written at, in pixels.
struct OutputSize {
    std::int32_t width = 0, height = 0;
    friend bool operator==(const OutputSize&, const OutputSize&) = default;
};

// "240x320" -> 240 x 320, each side a plain decimal number from 1 to
// kMaxJpegSide; nothing for anything else. The form set.ini and kadrix-batch's
// -s take.
std::optional<OutputSize> ReadOutputSize(std::string_view text);

// "480x640": the form ReadOutputSize reads.
std::string OutputSizeKey(OutputSize size);

// "480 x 640": the form the menus and boxes show.
std::string OutputSizeText(OutputSize size);

// Whether a and b have exactly the same shape: a.width * b.height == b.width * a.height.
bool SameShape(OutputSize a, OutputSize b);

// "480x640,720x960" -> those sizes, in order; pieces that are no size, and
// repeats, are left out.
std::vector<OutputSize> ReadOutputSizeList(std::string_view text);

// The sizes joined as ReadOutputSizeList reads them.
std::string OutputSizeListText(const std::vector<OutputSize>& sizes);

}  // namespace kadrix
