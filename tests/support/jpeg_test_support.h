#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/picture.h"

namespace kadrix::testing {

// One marker segment of a JPEG file: SOI and EOI have no body; SOS's body is
// its header, the entropy-coded data after it is skipped.
struct Segment {
    int marker = 0;
    std::vector<std::uint8_t> body;
};
std::vector<Segment> Segments(const std::vector<std::uint8_t>& jpeg);
std::vector<Segment> SegmentsOf(const std::vector<std::uint8_t>& jpeg, int marker);

// The quantisation tables of a file, each in natural (row by row) order.
std::vector<std::vector<int>> QuantisationTables(const std::vector<std::uint8_t>& jpeg);

// A binary PPM or PGM file as a picture.
Picture ReadPnm(const std::string& path);

std::vector<std::uint8_t> ReadBytes(const std::string& path);

// Encodes rows of `components` bytes a pixel straight with libjpeg, after
// jpeg_set_defaults; `configure` changes what a test needs.
struct LibjpegInput {
    int width = 0, height = 0, components = 3;
    int inColorSpace = 2;  // JCS_RGB
    std::vector<std::uint8_t> samples{};
};
std::vector<std::uint8_t> LibjpegEncode(const LibjpegInput& input, const std::function<void(void*)>& configure);

// libjpeg as it comes, one decoder with its own memory manager, with the
// program's parameters (floating-point IDCT, fancy upsampling, block
// smoothing) into BGRA pixels, or for a four-component file its inks;
// warnings ignored. Nothing when libjpeg fails.
std::optional<Picture> DecodeWithPlainLibjpeg(const std::vector<std::uint8_t>& file);

}  // namespace kadrix::testing
