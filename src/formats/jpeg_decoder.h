#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

#include "base/picture.h"
#include "formats/first_look.h"

namespace kadrix {

// The decode through libjpeg. Every error libjpeg reports becomes UserError
// "JPEG error #<message code>"; warnings are worked round as libjpeg does, so
// data that ends early decodes as libjpeg fills it.

struct JpegHeader {
    int width = 0;
    int height = 0;
    bool grey = false;
    bool progressive = false;  // more than one scan
};

JpegHeader ReadJpegHeader(std::span<const std::uint8_t> data);

// The ways DecodeJpeg splits a file between two cores (see PlanJpegSplit).
enum class JpegSplitKind { AtRestartMarker, CodesApart, BehindReader, ScansApart, ScansThenRows };

// How a decode may be steered from outside.
struct JpegDecodeControl {
    // When set and made true on another thread, the decode gives up with
    // ReadStopped at its next row or scan.
    const std::atomic<bool>* stop = nullptr;
    // CMYK and YCCK files leave their inks in the picture, for a colour profile
    // to turn into pixels, instead of the plain conversion.
    bool keepInks = false;
    // A large file is decoded on two cores, where the cores allow it (see
    // PlanJpegSplit), unless this asks for one: a decode nobody waits for, or
    // one of many that keep the cores busy already.
    bool oneThread = false;
    const FirstLookRequest* firstLook = nullptr;
    // For tests and fuzzing: splits pictures of any size (of a few MCU rows),
    // and the reader and the output of a split of one scan take turns on this
    // thread, an iMCU row at a time, so that the rules decide, not the timing.
    bool splitSmall = false;
    bool lockstep = false;
    // When set, told how the pixels were decoded: by the split named, or by
    // one decoder (nothing), as when a damaged file is left to one.
    std::optional<JpegSplitKind>* decodedBy = nullptr;
};

// What a four-component file left in the picture under keepInks.
enum class JpegInks { None, Plain, Inverted };

// Decodes at full size with the floating-point IDCT, fancy upsampling and block
// smoothing into `picture`, whose buffer is reused when it is large enough.
// Colour and grey files give their colours (grey with all 256 levels); CMYK and
// YCCK files are converted to RGB unless control keeps their inks. A picture
// beyond the pixel limit is refused before it is allocated, with libjpeg's code
// for a picture too large (41). Whatever the split, every pixel, or the error,
// is what one decoder gives.
JpegInks DecodeJpeg(std::span<const std::uint8_t> data, Picture& picture, const JpegDecodeControl& control = {});

// How DecodeJpeg splits a file between two cores, none of them repeating the
// other's work:
// - AtRestartMarker: a file of one scan, entered at a restart marker by a
//   second decoder that writes the rows from splitRow down;
// - CodesApart: a baseline file of one scan without restart markers, whose
//   coded data two decoders take from its start and from its middle, each
//   then turning its half into pixels; not when a first look is wanted;
// - BehindReader: any other file of one scan without usable markers,
//   Huffman-decoded by one decoder (our own where it takes the file, else
//   libjpeg's) while another turns the rows behind it into pixels, its top
//   rows first (and where CodesApart finds a fault);
// - ScansApart: a progressive file whose scans two readers read at once, each
//   its share, the two then outputting the rows above and from splitRow;
// - ScansThenRows: any other file of several scans, read by one reader, whose
//   rows above and from splitRow two decoders then output.
// Nothing for a file decoded by one decoder: a small one, or where one core
// is all the process has or the thread is given (BandLimit).
struct JpegSplit {
    JpegSplitKind kind = JpegSplitKind::AtRestartMarker;
    int splitRow = 0;
};
std::optional<JpegSplit> PlanJpegSplit(std::span<const std::uint8_t> data, const JpegDecodeControl& control = {});

// The plain conversion of a picture of inks (as DecodeJpeg leaves them under
// keepInks) to pixels.
void InksToPixels(Picture& picture, bool inverted);

}  // namespace kadrix
