#include "pixels/block_means.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "base/row_bands.h"
#include "pixels/cpu_features.h"
#include "pixels/halve_avx2.h"

namespace kadrix {
namespace {

const std::uint8_t* Bytes(const Pixel* p) { return reinterpret_cast<const std::uint8_t*>(p); }

// Rounds a block sum to the nearest mean: (sum + n / 2) / n as a multiply and a
// shift. With M = floor(2^32 / n) + 1 = (2^32 + d) / n, 0 < d <= n, the error
// a * d / (n * 2^32) stays below 1 / n for every a < 2^32 / n, and a < 256 * n with
// n < 2^12 keeps it there: the quotient is exact.
struct BlockMean {
    explicit BlockMean(std::uint32_t n) : half(n / 2), multiplier((std::uint64_t(1) << 32) / n + 1) {}
    std::uint32_t operator()(std::uint32_t sum) const { return std::uint32_t(((sum + half) * multiplier) >> 32); }
    std::uint32_t half;
    std::uint64_t multiplier;
};

// Column sums of fy whole rows, as 16-bit lanes (fy * 255 fits).
inline void SumRows(std::uint16_t* sums, const Pixel* firstRow, std::size_t stride, std::int32_t fy,
                    std::size_t lanes) {
    const std::uint8_t* row = Bytes(firstRow);
    for (std::size_t k = 0; k < lanes; ++k) sums[k] = row[k];
    for (std::int32_t t = 1; t < fy; ++t) {
        row += stride;
        for (std::size_t k = 0; k < lanes; ++k) sums[k] = std::uint16_t(sums[k] + row[k]);
    }
}

// Exactly 2 x 2 blocks, the zoom to 50 per cent: (a + b + c + d + 2) / 4 per channel.
inline void HalveRow(Pixel* out, const Pixel* top, const Pixel* bottom, std::int32_t width) {
    const std::uint8_t* a = Bytes(top);
    const std::uint8_t* b = Bytes(bottom);
    std::uint8_t* o = reinterpret_cast<std::uint8_t*>(out);
    for (std::int32_t i = 0; i < 4 * width; i += 4) {
        const std::size_t k = 2 * std::size_t(i);
        for (int lane = 0; lane < 4; ++lane)
            o[i + lane] = std::uint8_t((a[k + lane] + a[k + lane + 4] + b[k + lane] + b[k + lane + 4] + 2) >> 2);
    }
}

// What every band of one call reads and writes.
struct Blocks {
    const Picture& source;
    std::int32_t x, y, fx, fy;
    Picture& destination;
};

// Destination rows [begin, end); sums holds one row of column sums. The fast code
// halves with AVX2 as far as whole groups of eight go.
template <bool kFast>
inline void MeanRows(const Blocks& b, std::uint16_t* sums, std::int32_t begin, std::int32_t end) {
    const std::int32_t width = b.destination.width();
    const std::size_t lanes = 4 * std::size_t(width) * std::size_t(b.fx);
    const std::size_t stride = 4 * std::size_t(b.source.width());
    const BlockMean mean(std::uint32_t(b.fx * b.fy));
    for (std::int32_t j = begin; j < end; ++j) {
        const Pixel* top = b.source.row(b.y + j * b.fy) + b.x;
        Pixel* out = b.destination.row(j);
        if (b.fx == 1 && b.fy == 1) {
            std::memcpy(out, top, std::size_t(width) * sizeof(Pixel));
            continue;
        }
        if (b.fx == 2 && b.fy == 2) {
            const Pixel* bottom = top + b.source.width();
            const std::int32_t done = kFast ? HalveRowAvx2(out, top, bottom, width) : 0;
            const std::size_t read = 2 * std::size_t(done);
            HalveRow(out + done, top + read, bottom + read, width - done);
            continue;
        }
        SumRows(sums, top, stride, b.fy, lanes);
        for (std::int32_t i = 0; i < width; ++i) {
            std::uint32_t blue = 0, green = 0, red = 0;
            const std::uint16_t* a = sums + 4 * std::size_t(i) * std::size_t(b.fx);
            for (std::int32_t t = 0; t < b.fx; ++t, a += 4) {
                blue += a[0];
                green += a[1];
                red += a[2];
            }
            out[i] = 0xFF000000u | (mean(red) << 16) | (mean(green) << 8) | mean(blue);
        }
    }
}

// MeanRows compiled for the fast processors.
KADRIX_FAST_PIXEL_CODE void MeanRowsFast(const Blocks& b, std::uint16_t* sums, std::int32_t begin, std::int32_t end) {
    MeanRows<true>(b, sums, begin, end);
}

}  // namespace

void BlockMeans(const Picture& source, std::int32_t x, std::int32_t y, std::int32_t fx, std::int32_t fy,
                Picture& destination, PixelCode code) {
    const std::int32_t rows = destination.height();
    const std::size_t lanes = 4 * std::size_t(destination.width()) * std::size_t(fx);
    const int bands = BandCount(rows, lanes * std::size_t(rows) * std::size_t(fy));
    const Blocks blocks{source, x, y, fx, fy, destination};
    const bool fast = UseFastPixelCode(code);
    std::vector<std::vector<std::uint16_t>> sums(std::size_t(bands), std::vector<std::uint16_t>(lanes, 0));
    ForEachBand(rows, bands, [&](int band, std::int32_t begin, std::int32_t end) {
        std::uint16_t* s = sums[std::size_t(band)].data();
        if (fast)
            MeanRowsFast(blocks, s, begin, end);
        else
            MeanRows<false>(blocks, s, begin, end);
    });
}

}  // namespace kadrix
