#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "base/picture.h"
#include "formats/first_look.h"

namespace kadrix::jpeg {

// Decodes a file of one scan on two threads without doing any work twice: one
// decoder Huffman-decodes the coefficients into whole-image arrays, another
// turns the rows behind it into pixels (IDCT, upsampling, colour) on the
// calling thread, RowsOutputBehind rows behind. The pixels, and any error, are
// one decoder's. False, with nothing decoded, when the file does not lend
// itself to it (the arrays cannot be shared); the caller then decodes it with
// one decoder. `picture` has the file's size. lockstep, for tests: both on
// the calling thread, taking turns an iMCU row at a time, so that the rule of
// how far behind is what decides, not the timing.
bool DecodeBehindReader(std::span<const std::uint8_t> data, Picture& picture, const std::atomic<bool>* stop,
                        const FirstLookRequest* look, bool lockstep = false);

}  // namespace kadrix::jpeg
