/*
 * Turns sizes into text and back, singly or as a comma-separated list. A list is read piece by
 * piece, and one bad side drops its piece but not the rest. Lists are written in the key form, so
 * distinct sizes within the limits read back unchanged.
 */
#include "program/output_size.h"

#include <algorithm>
#include <charconv>

namespace kadrix {
namespace {

std::optional<std::int32_t> Side(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing characters: "240px" stops at 'p'.
    if (text.empty() || text[0] == '+' || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 1 || value > kMaxJpegSide) return std::nullopt;
    return value;
}

}  // namespace

std::optional<OutputSize> ReadOutputSize(std::string_view text) {
    // Splits at the first 'x', so "1x2x3" fails on its height "2x3".
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<std::int32_t> width = Side(text.substr(0, x));
    const std::optional<std::int32_t> height = Side(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return OutputSize{*width, *height};
}

std::string OutputSizeKey(OutputSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

std::string OutputSizeText(OutputSize size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

bool SameShape(OutputSize a, OutputSize b) {
    // Widened first, as 65500 * 65500 overflows 32 bits.
    return std::int64_t(a.width) * b.height == std::int64_t(b.width) * a.height;
}

std::vector<OutputSize> ReadOutputSizeList(std::string_view text) {
    std::vector<OutputSize> sizes;
    while (!text.empty()) {
        // With no comma left, npos becomes the text's length and the last piece is taken whole.
        const std::size_t comma = std::min(text.find(','), text.size());
        if (const std::optional<OutputSize> size = ReadOutputSize(text.substr(0, comma));
            size && std::find(sizes.begin(), sizes.end(), *size) == sizes.end())
            sizes.push_back(*size);
        // Clamped, since removing more than remains is undefined.
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    return sizes;
}

std::string OutputSizeListText(const std::vector<OutputSize>& sizes) {
    std::string text;
    for (const OutputSize& size : sizes) {
        if (!text.empty()) text += ',';
        text += OutputSizeKey(size);
    }
    return text;
}

}  // namespace kadrix
