#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "base/picture.h"
#include "formats/first_look.h"

namespace kadrix::jpeg {

// Decodes a file our Huffman decoder takes (OurDecoderFits) on two threads,
// as DecodeBehindReader does, but with our decoder as the reader: it
// Huffman-decodes the coefficients on a thread of its own while libjpeg turns
// the rows behind it into pixels on the calling thread, the first look's
// first. Our decoder is the quicker, and the rows follow it from the top, so
// that the corner comes soon. False, with nothing to rely on in the picture
// but a first look already shown (whose rows were right), when the file has
// a fault our decoder leaves to libjpeg. lockstep, for tests: both on the
// calling thread, an iMCU row at a time.
bool DecodeCodesBehind(std::span<const std::uint8_t> data, Picture& picture, const std::atomic<bool>* stop,
                       const FirstLookRequest* look, bool lockstep = false);

}  // namespace kadrix::jpeg
