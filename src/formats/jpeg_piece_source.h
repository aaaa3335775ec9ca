#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct jpeg_decompress_struct;

namespace kadrix::jpeg {

// A file made of pieces of memory, read in order as one: a split decode's
// view of a file (a header of its own, coded data read in place, markers).
using Pieces = std::vector<std::span<const std::uint8_t>>;

// Makes the decompressor read `pieces`, which must outlive it. Empty pieces
// are passed over: libjpeg is never handed an empty buffer. Past the last
// piece it reads an end of image, with the warning libjpeg's memory source
// gives. Inside a libjpeg step: it allocates from libjpeg's permanent pool.
void ReadFromPieces(jpeg_decompress_struct* cinfo, const Pieces* pieces);

}  // namespace kadrix::jpeg
