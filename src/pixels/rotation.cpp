#include "pixels/rotation.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/row_bands.h"

namespace kadrix {
namespace {

// Tiles of 64 x 64 pixels: the source and destination parts of one tile (16 KiB
// each) stay in the first-level cache while the tile is transposed.
constexpr std::int32_t kTile = 64;
constexpr std::size_t kStreamBytes = 8u << 20;

enum class Direction { Left, Right };

// Destination (c, r) of a W x H source: turned left it holds source (W - 1 - r, c),
// turned right source (r, H - 1 - c).
template <Direction turn>
Pixel SourceOf(const Picture& source, std::int32_t c, std::int32_t r) {
    if constexpr (turn == Direction::Left)
        return source.at(source.width() - 1 - r, c);
    else
        return source.at(r, source.height() - 1 - c);
}

// Destination rows r..r+3, columns c..c+3, as one 4 x 4 transpose in registers.
// Turned left, the block is source rows c..c+3 at columns W-4-r..W-1-r, and
// destination row r + k is source column W - 1 - r - k, so the transposed rows go out
// in reverse. Turned right, reading source rows H-1-c down to H-4-c at columns r..r+3
// makes the transposed rows the destination rows in order.
template <Direction turn, bool stream>
void TurnBlock(const Picture& source, Picture& destination, std::int32_t c, std::int32_t r) {
    const std::int32_t w = source.width();
    const std::int32_t h = source.height();
    const auto load = [&](std::int32_t m) {
        const Pixel* p = turn == Direction::Left ? source.row(c + m) + (w - 4 - r) : source.row(h - 1 - c - m) + r;
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const __m128i a0 = load(0), a1 = load(1), a2 = load(2), a3 = load(3);
    const __m128i lo01 = _mm_unpacklo_epi32(a0, a1), lo23 = _mm_unpacklo_epi32(a2, a3);
    const __m128i hi01 = _mm_unpackhi_epi32(a0, a1), hi23 = _mm_unpackhi_epi32(a2, a3);
    const __m128i columns[4] = {_mm_unpacklo_epi64(lo01, lo23), _mm_unpackhi_epi64(lo01, lo23),
                                _mm_unpacklo_epi64(hi01, hi23), _mm_unpackhi_epi64(hi01, hi23)};
    for (std::int32_t k = 0; k < 4; ++k) {
        const __m128i& v = columns[turn == Direction::Left ? 3 - k : k];
        auto* to = reinterpret_cast<__m128i*>(destination.row(r + k) + c);
        if constexpr (stream)
            _mm_stream_si128(to, v);
        else
            _mm_storeu_si128(to, v);
    }
}

// Destination rows [begin, end), tile by tile; the edges that do not fill a 4 x 4
// block are copied pixel by pixel.
template <Direction turn, bool stream>
void TurnBand(const Picture& source, Picture& destination, std::int32_t begin, std::int32_t end) {
    const std::int32_t columns = destination.width();
    for (std::int32_t r0 = begin; r0 < end; r0 += kTile) {
        const std::int32_t r1 = std::min(r0 + kTile, end);
        for (std::int32_t c0 = 0; c0 < columns; c0 += kTile) {
            const std::int32_t c1 = std::min(c0 + kTile, columns);
            std::int32_t r = r0;
            for (; r + 4 <= r1; r += 4) {
                std::int32_t c = c0;
                for (; c + 4 <= c1; c += 4) TurnBlock<turn, stream>(source, destination, c, r);
                for (std::int32_t k = r; k < r + 4; ++k)
                    for (std::int32_t cc = c; cc < c1; ++cc) destination.set(cc, k, SourceOf<turn>(source, cc, k));
            }
            for (; r < r1; ++r)
                for (std::int32_t cc = c0; cc < c1; ++cc) destination.set(cc, r, SourceOf<turn>(source, cc, r));
        }
    }
    // Streaming stores are weakly ordered: make them visible before the band ends.
    if constexpr (stream) _mm_sfence();
}

template <Direction turn>
void Rotate(const Picture& source, Picture& destination) {
    destination.resize(source.height(), source.width());
    destination.transparentColor.reset();
    destination.format = PixelFormat{false, 24};
    if (source.empty()) return;
    const std::int32_t rows = destination.height();
    const std::size_t bytes = source.pixelCount() * sizeof(Pixel);
    const int bands = BandCount(rows, 2 * bytes);
    // A result larger than the caches is written with streaming stores, straight to
    // memory without first reading each destination line in: that halves the time of
    // a turn of a photo. They need every block's row to start on 16 bytes.
    const bool stream = bytes >= kStreamBytes && destination.width() % 4 == 0 &&
                        reinterpret_cast<std::uintptr_t>(destination.data()) % 16 == 0;
    ForEachBand(rows, bands, [&](int, std::int32_t begin, std::int32_t end) {
        if (stream)
            TurnBand<turn, true>(source, destination, begin, end);
        else
            TurnBand<turn, false>(source, destination, begin, end);
    });
}

}  // namespace

void RotateLeft(const Picture& source, Picture& destination) { Rotate<Direction::Left>(source, destination); }

void RotateRight(const Picture& source, Picture& destination) { Rotate<Direction::Right>(source, destination); }

}  // namespace kadrix
