#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "base/picture.h"

namespace kadrix {

// The bridge to libjpeg. Every error libjpeg reports becomes UserError
// "JPEG error #<message code>"; warnings are ignored, so data that ends early
// decodes as libjpeg fills it.

struct JpegHeader {
    int width = 0;
    int height = 0;
    bool grey = false;
    bool progressive = false;  // more than one scan
};

JpegHeader ReadJpegHeader(std::span<const std::uint8_t> data);

// The top-left corner of the picture, `columns` x `rows` pixels (or fewer,
// as far as the picture goes), wanted before the decode ends: `ready` is
// called on the decoding thread with a copy of it. final: its pixels are the
// decode's own, as it ends with them; otherwise they are a progressive file's
// picture from its first scan, and final ones follow once every scan is in.
struct JpegFirstLook {
    int columns = 0;
    int rows = 0;
    std::function<void(Picture&& corner, bool final)> ready;
    // Called once the header is read and the picture's memory is taken, before
    // the first pixel is decoded; may be empty.
    std::function<void()> begun;
};

// How a decode may be steered from outside.
struct JpegDecodeControl {
    // When set and made true on another thread, the decode gives up with
    // ReadStopped at its next row or scan.
    const std::atomic<bool>* stop = nullptr;
    // CMYK and YCCK files leave their inks in the picture, for a colour profile
    // to turn into pixels, instead of the plain conversion.
    bool keepInks = false;
    // A large file is decoded by two decoders at once, the upper and the lower
    // rows, unless this asks for one.
    bool oneThread = false;
    const JpegFirstLook* firstLook = nullptr;
};

// What a four-component file left in the picture under keepInks.
enum class JpegInks { None, Plain, Inverted };

// Decodes at full size with the floating-point IDCT, fancy upsampling and block
// smoothing into `picture`, whose buffer is reused when it is large enough.
// Colour and grey files give their colours (grey with all 256 levels); CMYK and
// YCCK files are converted to RGB unless control keeps their inks. A picture
// beyond the pixel limit is refused before it is allocated, with libjpeg's code
// for a picture too large (41).
JpegInks DecodeJpeg(std::span<const std::uint8_t> data, Picture& picture, const JpegDecodeControl& control = {});

// Where DecodeJpeg splits a file between two decoders: the first row the
// second one writes, and whether it enters the coded data at a restart marker
// (rather than decoding the codes of the rows above and skipping them). A file
// of several scans (a progressive one) is read by the first decoder, or by
// both (scansApart); the two then turn its coefficients into the upper and the
// lower rows.
// Nothing for a file decoded by one: a small file, or one thread.
struct JpegSplit {
    int splitRow = 0;
    bool atRestartMarker = false;
    // The scans are read by both decoders, each its share, when the file is
    // whole and its scans fall into groups that code different coefficients.
    bool scansApart = false;
};
std::optional<JpegSplit> PlanJpegSplit(std::span<const std::uint8_t> data);

// The plain conversion of a picture of inks (as DecodeJpeg leaves them under
// keepInks) to pixels.
void InksToPixels(Picture& picture, bool inverted);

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
