#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "base/picture.h"

namespace kadrix {

// Throws libjpeg's error for a picture too large (41) when a side is beyond the
// largest JPEG holds, 65500 pixels: the check the encoder makes, available
// before a picture of that size is made.
void RequireJpegSides(std::int64_t width, std::int64_t height);

// An encode given up because its stop flag became true.
class EncodeStopped : public std::runtime_error {
public:
    EncodeStopped() : std::runtime_error("Encode stopped") {}
};

// A JFIF file of the picture: libjpeg's defaults, the quality (1 to 100) with
// baseline tables, the floating-point DCT and, when asked, libjpeg's standard
// progressive script; nothing else is changed. When stop is set and made true
// on another thread, the encode gives up with EncodeStopped at its first or
// next band of rows, or in a later pass.
std::vector<std::uint8_t> EncodeJpeg(const Picture& picture, int quality, bool progressive,
                                     const std::atomic<bool>* stop = nullptr);

// The tables libjpeg sets up for EncodeJpeg at a quality: the quantisation
// tables of luminance (0) and chrominance (1) in natural order, and the
// standard Huffman tables a baseline file is coded with (0 luminance, 1
// chrominance) as counts of codes of each length and the symbols in code order.
struct JpegHuffmanTable {
    std::array<std::uint8_t, 17> bits{};
    std::array<std::uint8_t, 256> symbols{};
};
struct JpegEncodeTables {
    std::array<std::array<std::uint16_t, 64>, 2> quantisation{};
    std::array<JpegHuffmanTable, 2> dc, ac;
};
JpegEncodeTables EncodeTablesAt(int quality);

}  // namespace kadrix
