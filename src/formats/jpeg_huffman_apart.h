#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "base/picture.h"
#include "formats/jpeg_session.h"

namespace kadrix::jpeg {

// Decodes a baseline file of one scan without restart markers on two threads,
// neither repeating the other's work: the calling thread Huffman-decodes the
// coded data from its start, the other from its middle, where it cannot know
// which bit begins an MCU. Huffman codes find their own step again within a
// few codes, and the second records where each MCU it decodes begins; once
// the first reaches a bit where the second began an MCU, both have decoded
// alike from there, but for the DC predictions, which differ by a constant
// for each component from then on. The second's coefficients are then put in
// place with that constant added, and each thread turns its half into pixels
// through libjpeg. Our own decoder does the Huffman decoding (jpeg_huffman.h);
// the pixels and any error are one decoder's. False, with nothing to rely on
// in the picture, when the file does not lend itself to it (another kind of
// frame, restart markers, little data) or has a fault (damaged data, data cut
// short): the caller then decodes it otherwise. `picture` has the file's size.
// It gives no first look: its first rows come when the first decoder has
// reached the middle.
bool DecodeHuffmanApart(std::span<const std::uint8_t> data, Picture& picture, const std::atomic<bool>* stop,
                        bool anySize = false);

}  // namespace kadrix::jpeg
