#include "pixels/averaging_resample.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <vector>

#include "base/row_bands.h"

// The loops over pixels are all of the work; each function marked so is compiled
// twice, once for the AVX2 and FMA processors of the last decade and once for any
// x86-64, and the program picks one when it loads.
#define KADRIX_CLONES [[gnu::target_clones("arch=x86-64-v3", "default")]]

namespace kadrix {
namespace {

__extension__ using Wide = __int128;

Wide FloorDiv(Wide a, Wide b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
Wide CeilDiv(Wide a, Wide b) { return -FloorDiv(-a, b); }

// One axis of the resample. Cell i spans origin + i * length / cells to
// origin + (i + 1) * length / cells in source pixels. Counted in units of 1 / unit of a
// pixel, with g = gcd(length, cells), unit = cells / g and step = length / g, every
// edge is a whole number: cell i starts at base + i * step (base = origin * unit) and
// source pixel p at p * unit. Overlaps are exact; only the weights are fractions.
// Every product stays below 2^63 for 32-bit inputs; Wide keeps the sums exact too.
struct AxisGeometry {
    Wide base = 0, step = 1, unit = 1, end = 0;  // end: the source's far edge, size * unit
    std::int32_t firstCell = 0, endCell = 0;     // the cells that overlap the source
    std::int32_t maxTaps = 0;                    // most source pixels one cell overlaps
    std::int32_t wholeFactor = 0;                // cells of exactly this many whole pixels, or 0
};

AxisGeometry Geometry(std::int32_t origin, std::int32_t length, std::int32_t sourceSize, std::int32_t cells) {
    AxisGeometry a;
    const std::int32_t g = std::gcd(length, cells);
    a.unit = cells / g;
    a.step = length / g;
    a.base = Wide(origin) * a.unit;
    a.end = Wide(sourceSize) * a.unit;
    // Cell i overlaps the source when base + (i + 1) * step > 0 and base + i * step < end.
    a.firstCell = std::int32_t(std::clamp<Wide>(FloorDiv(-a.base, a.step), 0, cells));
    a.endCell = std::int32_t(std::clamp<Wide>(CeilDiv(a.end - a.base, a.step), 0, cells));
    if (a.endCell < a.firstCell) a.endCell = a.firstCell;
    // A cell of step / unit pixels touches at most that many plus two, and never more
    // than the source has.
    a.maxTaps = std::int32_t(std::min<Wide>(a.step / a.unit + 2, sourceSize));
    if (a.unit == 1 && origin >= 0 && Wide(origin) + length <= sourceSize) a.wholeFactor = std::int32_t(a.step);
    return a;
}

// Per overlapping cell: the source pixels it reads and their weights, which sum to 1.
// Every cell has the same number of taps, the most any cell needs; a cell that needs
// fewer has zero weights at one end, and cells at the far edge start early enough
// that all their taps lie inside the pixels read. Fixed taps keep the horizontal
// loop free of per-cell bookkeeping.
template <typename Real>
struct Axis {
    std::int32_t firstCell = 0, endCell = 0;
    std::int32_t firstPixel = 0, endPixel = 0;  // every pixel any cell reads
    std::int32_t taps = 0;
    std::vector<std::int32_t> first;  // the pixel of each cell's first tap
    std::vector<Real> weight;         // taps per cell
};

template <typename Real>
Axis<Real> MakeAxis(const AxisGeometry& g) {
    Axis<Real> axis;
    axis.firstCell = g.firstCell;
    axis.endCell = g.endCell;
    const auto edges = [&g](std::int32_t i) {
        return std::pair{std::max<Wide>(g.base + i * g.step, 0), std::min<Wide>(g.base + (i + 1) * g.step, g.end)};
    };
    const auto firstPixel = [&g](Wide lo) { return std::int32_t(lo / g.unit); };
    const auto endPixel = [&g](Wide hi) { return std::int32_t(CeilDiv(hi, g.unit)); };
    if (g.firstCell == g.endCell) return axis;
    axis.firstPixel = firstPixel(edges(g.firstCell).first);
    axis.endPixel = endPixel(edges(g.endCell - 1).second);
    for (std::int32_t i = g.firstCell; i < g.endCell; ++i) {
        const auto [lo, hi] = edges(i);
        axis.taps = std::max(axis.taps, endPixel(hi) - firstPixel(lo));
    }
    const std::size_t taps = std::size_t(axis.taps);
    axis.first.resize(std::size_t(g.endCell - g.firstCell));
    axis.weight.assign(axis.first.size() * taps, Real(0));
    for (std::int32_t i = g.firstCell; i < g.endCell; ++i) {
        const auto [lo, hi] = edges(i);
        const std::int32_t p0 = firstPixel(lo), p1 = endPixel(hi);
        const std::int32_t start = std::min(p0, axis.endPixel - axis.taps);
        const std::size_t cell = std::size_t(i - g.firstCell);
        axis.first[cell] = start;
        const double length = double(hi - lo);
        for (std::int32_t p = p0; p < p1; ++p) {
            const Wide overlap = std::min<Wide>(hi, (p + 1) * g.unit) - std::max<Wide>(lo, p * g.unit);
            axis.weight[cell * taps + std::size_t(p - start)] = Real(double(overlap) / length);
        }
    }
    return axis;
}

const std::uint8_t* Bytes(const Pixel* p) { return reinterpret_cast<const std::uint8_t*>(p); }

// The four lanes of a pixel (blue, green, red, alpha) in one vector register.
template <typename Real>
struct Quad;
template <>
struct Quad<float> {
    typedef float type __attribute__((vector_size(16)));
};
template <>
struct Quad<double> {
    typedef double type __attribute__((vector_size(32)));
};
typedef std::int32_t Levels __attribute__((vector_size(16)));
typedef std::uint8_t LevelBytes __attribute__((vector_size(16)));
typedef std::uint8_t PixelBytes __attribute__((vector_size(4)));

// Adds two weighted rows into acc (or starts acc with them), lane by lane over the
// bytes of a row; taking rows in pairs halves the passes over acc. w1 may be 0 with
// row1 the same as row0.
template <typename Real>
inline void WeighRows(Real* acc, const std::uint8_t* row0, Real w0, const std::uint8_t* row1, Real w1,
                      std::size_t lanes, bool first) {
    if (first)
        for (std::size_t k = 0; k < lanes; ++k) acc[k] = w0 * Real(row0[k]) + w1 * Real(row1[k]);
    else
        for (std::size_t k = 0; k < lanes; ++k) acc[k] += w0 * Real(row0[k]) + w1 * Real(row1[k]);
}

// One destination row from a row of column means: each cell the weighted sum of its
// taps, all four lanes at once, rounded to the nearest level. Taps is a constant for
// the common small counts, so the compiler unrolls the inner loop.
template <typename Real, int kTaps>
inline void AverageCells(const Real* acc, const Axis<Real>& ax, Pixel* out) {
    using Lanes = typename Quad<Real>::type;
    const std::int32_t taps = kTaps > 0 ? kTaps : ax.taps;
    const std::size_t cells = ax.first.size();
    const Real* wx = ax.weight.data();
    for (std::size_t i = 0; i < cells; ++i, wx += taps) {
        const Real* a = acc + 4 * std::size_t(ax.first[i] - ax.firstPixel);
        Lanes sum = {};
        for (std::int32_t t = 0; t < taps; ++t) {
            Lanes pixel;
            std::memcpy(&pixel, a + 4 * t, sizeof pixel);
            sum += wx[t] * pixel;
        }
        Levels level = __builtin_convertvector(sum + Real(0.5), Levels);
        level = level > 255 ? 255 : level;
        // The low byte of each lane, gathered into one pixel (__builtin_shufflevector
        // rather than __builtin_shuffle, which clang, building the fuzz targets, lacks).
        const PixelBytes bytes = __builtin_shufflevector(LevelBytes(level), LevelBytes(level), 0, 4, 8, 12);
        std::memcpy(&out[i], &bytes, sizeof(Pixel));
        out[i] |= 0xFF000000u;
    }
}

template <typename Real>
inline void AverageRow(const Real* acc, const Axis<Real>& ax, Pixel* out) {
    switch (ax.taps) {
        case 1: return AverageCells<Real, 1>(acc, ax, out);
        case 2: return AverageCells<Real, 2>(acc, ax, out);
        case 3: return AverageCells<Real, 3>(acc, ax, out);
        case 4: return AverageCells<Real, 4>(acc, ax, out);
        default: return AverageCells<Real, 0>(acc, ax, out);
    }
}

KADRIX_CLONES void WeighRowsClone(float* acc, const std::uint8_t* row0, float w0, const std::uint8_t* row1, float w1,
                                  std::size_t lanes, bool first) {
    WeighRows(acc, row0, w0, row1, w1, lanes, first);
}
KADRIX_CLONES void WeighRowsClone(double* acc, const std::uint8_t* row0, double w0, const std::uint8_t* row1,
                                  double w1, std::size_t lanes, bool first) {
    WeighRows(acc, row0, w0, row1, w1, lanes, first);
}
KADRIX_CLONES void AverageRowClone(const float* acc, const Axis<float>& ax, Pixel* out) { AverageRow(acc, ax, out); }
KADRIX_CLONES void AverageRowClone(const double* acc, const Axis<double>& ax, Pixel* out) { AverageRow(acc, ax, out); }

// Destination rows [begin, end) of the overlapping ones, vertical pass first: the
// cell's source rows are summed into one row of column means (columns holds four
// lanes per source pixel), which the horizontal pass then averages cell by cell.
// Rows of zero weight, the padding of cells with fewer taps, are skipped.
template <typename Real>
void ResampleBand(const Picture& source, const Axis<Real>& ax, const Axis<Real>& ay, std::int32_t begin,
                  std::int32_t end, std::vector<Real>& columns, Picture& destination) {
    const std::size_t lanes = 4 * std::size_t(ax.endPixel - ax.firstPixel);
    const auto row = [&](std::int32_t q) { return Bytes(source.row(q) + ax.firstPixel); };
    for (std::int32_t c = begin; c < end; ++c) {
        const Real* wy = &ay.weight[std::size_t(c) * std::size_t(ay.taps)];
        const std::int32_t q0 = ay.first[std::size_t(c)];
        std::int32_t t = 0, last = ay.taps;
        while (wy[t] == Real(0)) ++t;
        while (wy[last - 1] == Real(0)) --last;
        for (bool first = true; t < last; t += 2, first = false) {
            if (t + 1 < last)
                WeighRowsClone(columns.data(), row(q0 + t), wy[t], row(q0 + t + 1), wy[t + 1], lanes, first);
            else
                WeighRowsClone(columns.data(), row(q0 + t), wy[t], row(q0 + t), Real(0), lanes, first);
        }
        AverageRowClone(columns.data(), ax, destination.row(ay.firstCell + c) + ax.firstCell);
    }
}

template <typename Real>
void ResampleSeparable(const Picture& source, const AxisGeometry& gx, const AxisGeometry& gy, Picture& destination) {
    const Axis<Real> ax = MakeAxis<Real>(gx);
    const Axis<Real> ay = MakeAxis<Real>(gy);
    const std::int32_t rows = ay.endCell - ay.firstCell;
    const std::size_t lanes = 4 * std::size_t(ax.endPixel - ax.firstPixel);
    // Reading the source dominates when shrinking, writing the cells when enlarging.
    const std::size_t bytesRead = lanes * std::size_t(ay.endPixel - ay.firstPixel);
    const std::size_t bytesWritten = sizeof(Pixel) * ax.first.size() * std::size_t(rows);
    const int bands = BandCount(rows, bytesRead + bytesWritten);
    std::vector<std::vector<Real>> columns(std::size_t(bands), std::vector<Real>(lanes, Real(0)));
    ForEachBand(rows, bands, [&](int band, std::int32_t begin, std::int32_t end) {
        ResampleBand(source, ax, ay, begin, end, columns[std::size_t(band)], destination);
    });
}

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
KADRIX_CLONES void SumRows(std::uint16_t* sums, const Pixel* firstRow, std::size_t stride, std::int32_t fy,
                           std::size_t lanes) {
    const std::uint8_t* row = Bytes(firstRow);
    for (std::size_t k = 0; k < lanes; ++k) sums[k] = row[k];
    for (std::int32_t t = 1; t < fy; ++t) {
        row += stride;
        for (std::size_t k = 0; k < lanes; ++k) sums[k] = std::uint16_t(sums[k] + row[k]);
    }
}

// Exactly 2 x 2 blocks, the zoom to 50 per cent: (a + b + c + d + 2) / 4 per channel.
KADRIX_CLONES void HalveRowPlain(Pixel* out, const Pixel* top, const Pixel* bottom, std::int32_t width) {
    const std::uint8_t* a = Bytes(top);
    const std::uint8_t* b = Bytes(bottom);
    std::uint8_t* o = reinterpret_cast<std::uint8_t*>(out);
    for (std::int32_t i = 0; i < 4 * width; i += 4) {
        const std::size_t k = 2 * std::size_t(i);
        for (int lane = 0; lane < 4; ++lane)
            o[i + lane] = std::uint8_t((a[k + lane] + a[k + lane + 4] + b[k + lane] + b[k + lane + 4] + 2) >> 2);
    }
}

// Four output pixels of 2 x 2 blocks from eight source pixels of each row, as 16-bit
// channels: vertical sums, then each pair of neighbouring pixels added.
[[gnu::target("avx2")]] inline __m256i HalveFour(__m256i top, __m256i bottom) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_add_epi16(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero));
    const __m256i high = _mm256_add_epi16(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero));
    const __m256i pairsLow = _mm256_add_epi16(low, _mm256_bsrli_epi128(low, 8));
    const __m256i pairsHigh = _mm256_add_epi16(high, _mm256_bsrli_epi128(high, 8));
    const __m256i sums = _mm256_unpacklo_epi64(pairsLow, pairsHigh);
    return _mm256_srli_epi16(_mm256_add_epi16(sums, _mm256_set1_epi16(2)), 2);
}

// HalveRowPlain eight output pixels at a time; the compiler's own vectorising of
// the plain loop shuffles bytes more than this needs.
[[gnu::target("avx2")]] void HalveRowAvx2(Pixel* out, const Pixel* top, const Pixel* bottom, std::int32_t width) {
    std::int32_t i = 0;
    for (; i + 8 <= width; i += 8) {
        const __m256i* t = reinterpret_cast<const __m256i*>(top + 2 * std::size_t(i));
        const __m256i* b = reinterpret_cast<const __m256i*>(bottom + 2 * std::size_t(i));
        const __m256i first = HalveFour(_mm256_loadu_si256(t), _mm256_loadu_si256(b));
        const __m256i second = HalveFour(_mm256_loadu_si256(t + 1), _mm256_loadu_si256(b + 1));
        // packus interleaves the 128-bit halves: put the eight pixels back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    HalveRowPlain(out + i, top + 2 * std::size_t(i), bottom + 2 * std::size_t(i), width - i);
}

void HalveRow(Pixel* out, const Pixel* top, const Pixel* bottom, std::int32_t width) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        HalveRowAvx2(out, top, bottom, width);
    else
        HalveRowPlain(out, top, bottom, width);
}

// Every cell a block of fx x fy whole source pixels inside the source: integer sums,
// exact means, no weights.
void ResampleWholeFactor(const Picture& source, std::int32_t x, std::int32_t y, std::int32_t fx, std::int32_t fy,
                         Picture& destination) {
    const std::int32_t width = destination.width();
    const std::int32_t rows = destination.height();
    const std::size_t lanes = 4 * std::size_t(width) * std::size_t(fx);
    const std::size_t stride = 4 * std::size_t(source.width());
    const int bands = BandCount(rows, lanes * std::size_t(rows) * std::size_t(fy));
    const BlockMean mean(std::uint32_t(fx * fy));
    std::vector<std::vector<std::uint16_t>> sums(std::size_t(bands), std::vector<std::uint16_t>(lanes, 0));
    ForEachBand(rows, bands, [&](int band, std::int32_t begin, std::int32_t end) {
        std::uint16_t* s = sums[std::size_t(band)].data();
        for (std::int32_t j = begin; j < end; ++j) {
            const Pixel* top = source.row(y + j * fy) + x;
            if (fx == 1 && fy == 1) {
                std::memcpy(destination.row(j), top, std::size_t(width) * sizeof(Pixel));
                continue;
            }
            if (fx == 2 && fy == 2) {
                HalveRow(destination.row(j), top, top + source.width(), width);
                continue;
            }
            SumRows(s, top, stride, fy, lanes);
            Pixel* out = destination.row(j);
            for (std::int32_t i = 0; i < width; ++i) {
                std::uint32_t blue = 0, green = 0, red = 0;
                const std::uint16_t* a = s + 4 * std::size_t(i) * std::size_t(fx);
                for (std::int32_t t = 0; t < fx; ++t, a += 4) {
                    blue += a[0];
                    green += a[1];
                    red += a[2];
                }
                out[i] = 0xFF000000u | (mean(red) << 16) | (mean(green) << 8) | mean(blue);
            }
        }
    });
}

// Float sums stay within a quarter of a level of the exact mean while a cell reads at
// most this many rows plus columns (the error grows with n * 2^-24 * 255); beyond it,
// only on absurd rectangles, double precision takes over.
constexpr std::int32_t kFloatTaps = 8192;

}  // namespace

void AveragingResample(const Picture& source, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                       Picture& destination) {
    if (w <= 0 || h <= 0 || source.empty() || destination.empty()) return;
    const AxisGeometry gx = Geometry(x, w, source.width(), destination.width());
    const AxisGeometry gy = Geometry(y, h, source.height(), destination.height());
    if (gx.firstCell == gx.endCell || gy.firstCell == gy.endCell) return;
    if (gx.wholeFactor != 0 && gy.wholeFactor != 0 && std::int64_t(gx.wholeFactor) * gy.wholeFactor < 256)
        ResampleWholeFactor(source, x, y, gx.wholeFactor, gy.wholeFactor, destination);
    else if (gx.maxTaps + gy.maxTaps <= kFloatTaps)
        ResampleSeparable<float>(source, gx, gy, destination);
    else
        ResampleSeparable<double>(source, gx, gy, destination);
}

}  // namespace kadrix
