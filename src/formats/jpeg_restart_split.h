#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/picture.h"
#include "formats/first_look.h"
#include "formats/jpeg_piece_source.h"
#include "formats/jpeg_session.h"

namespace kadrix::jpeg {

// The file of a baseline picture's rows from an MCU row down, entered at the
// restart marker before that row: its own header with the height made what
// is left, then the original coded data from the marker on read in place,
// its restart markers renumbered from 0, and everything after the scan as
// the file has it, so that what follows the scan is read as one decoder
// reads it.
struct EnteredFile {
    std::vector<std::uint8_t> header;
    std::vector<std::array<std::uint8_t, 2>> markers;  // reserved whole: pieces point into it
    Pieces pieces;
    JDIMENSION firstRow = 0;  // the picture row the entered file's first row is
    JDIMENSION splitRow = 0;  // the first row its decoder writes
};

// The file entered at the MCU row, among those a restart marker begins, that
// shares the work out most evenly between the two decoders (by the coded bytes
// before and after its marker, and the rows); it starts an MCU row above the
// rows it writes, so that their chrominance is upsampled with the row above
// as one decoder does. Nothing when the coded data's markers are not exactly
// where the restart interval puts them (a damaged file, left to one decoder).
std::optional<EnteredFile> EnterAtRestart(std::span<const std::uint8_t> data, const jpeg_decompress_struct& cinfo);

// Decodes the rows above the entered file's split on the calling thread with
// `session` (opened on the whole file, its picture's size), and the entered
// file's rows on a thread of its own. The pixels and the error are one decoder's.
// `stop` is the bridge `session` was opened with.
void DecodeAtRestart(Decompression& session, StopBridge& stop, Picture& picture, const EnteredFile& entered,
                     const FirstLookRequest* look);

}  // namespace kadrix::jpeg
