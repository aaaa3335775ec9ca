#include "pixels/averaging_resample.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <vector>

#include "base/row_bands.h"
#include "pixels/block_means.h"
#include "pixels/cpu_features.h"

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
    std::int32_t windowStart = 0;                // the cell written at destination index 0
};

// Only cells [windowStart, windowEnd) are made; they land from index 0 of the destination.
AxisGeometry Geometry(std::int32_t origin, std::int32_t length, std::int32_t sourceSize, std::int32_t cells,
                      std::int32_t windowStart, std::int32_t windowEnd) {
    AxisGeometry a;
    const std::int32_t g = std::gcd(length, cells);
    a.unit = cells / g;
    a.step = length / g;
    a.base = Wide(origin) * a.unit;
    a.end = Wide(sourceSize) * a.unit;
    // Cell i overlaps the source when base + (i + 1) * step > 0 and base + i * step < end.
    a.firstCell = std::int32_t(std::clamp<Wide>(FloorDiv(-a.base, a.step), 0, cells));
    a.endCell = std::int32_t(std::clamp<Wide>(CeilDiv(a.end - a.base, a.step), 0, cells));
    a.firstCell = std::max(a.firstCell, windowStart);
    a.endCell = std::min(a.endCell, windowEnd);
    a.windowStart = windowStart;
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
    std::int32_t firstCell = 0, endCell = 0;  // destination indices, the window's start taken off
    std::int32_t firstPixel = 0, endPixel = 0;  // every pixel any cell reads
    std::int32_t taps = 0;
    std::vector<std::int32_t> first;  // the pixel of each cell's first tap
    std::vector<Real> weight;         // taps per cell
};

template <typename Real>
Axis<Real> MakeAxis(const AxisGeometry& g) {
    Axis<Real> axis;
    axis.firstCell = g.firstCell - g.windowStart;
    axis.endCell = g.endCell - g.windowStart;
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

// Destination rows [begin, end) of the overlapping ones, vertical pass first: the
// cell's source rows are summed into one row of column means (columns holds four
// lanes per source pixel), which the horizontal pass then averages cell by cell.
// Rows of zero weight, the padding of cells with fewer taps, are skipped.
template <typename Real>
inline void ResampleBand(const Picture& source, const Axis<Real>& ax, const Axis<Real>& ay, std::int32_t begin,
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
                WeighRows(columns.data(), row(q0 + t), wy[t], row(q0 + t + 1), wy[t + 1], lanes, first);
            else
                WeighRows(columns.data(), row(q0 + t), wy[t], row(q0 + t), Real(0), lanes, first);
        }
        AverageRow(columns.data(), ax, destination.row(ay.firstCell + c) + ax.firstCell);
    }
}

// ResampleBand compiled for the fast processors. This file is compiled without
// fused multiply-adds (see CMakeLists.txt), so the two versions round every product
// and every sum alike and give the same pixels.
template <typename Real>
KADRIX_FAST_PIXEL_CODE void ResampleBandFast(const Picture& source, const Axis<Real>& ax, const Axis<Real>& ay,
                                             std::int32_t begin, std::int32_t end, std::vector<Real>& columns,
                                             Picture& destination) {
    ResampleBand(source, ax, ay, begin, end, columns, destination);
}

template <typename Real>
void ResampleSeparable(const Picture& source, const AxisGeometry& gx, const AxisGeometry& gy, Picture& destination,
                       PixelCode code) {
    const Axis<Real> ax = MakeAxis<Real>(gx);
    const Axis<Real> ay = MakeAxis<Real>(gy);
    const std::int32_t rows = ay.endCell - ay.firstCell;
    const std::size_t lanes = 4 * std::size_t(ax.endPixel - ax.firstPixel);
    // Reading the source dominates when shrinking, writing the cells when enlarging.
    const std::size_t bytesRead = lanes * std::size_t(ay.endPixel - ay.firstPixel);
    const std::size_t bytesWritten = sizeof(Pixel) * ax.first.size() * std::size_t(rows);
    const int bands = BandCount(rows, bytesRead + bytesWritten);
    const bool fast = UseFastPixelCode(code);
    std::vector<std::vector<Real>> columns(std::size_t(bands), std::vector<Real>(lanes, Real(0)));
    ForEachBand(rows, bands, [&](int band, std::int32_t begin, std::int32_t end) {
        std::vector<Real>& bandColumns = columns[std::size_t(band)];
        if (fast)
            ResampleBandFast(source, ax, ay, begin, end, bandColumns, destination);
        else
            ResampleBand(source, ax, ay, begin, end, bandColumns, destination);
    });
}

// Float sums stay within a quarter of a level of the exact mean while a cell reads at
// most this many rows plus columns (the error grows with n * 2^-24 * 255); beyond it,
// only on absurd rectangles, double precision takes over.
constexpr std::int32_t kFloatTaps = 8192;

}  // namespace

void AveragingResample(const Picture& source, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                       Picture& destination, PixelCode code) {
    AveragingResamplePart(source, x, y, w, h, destination.width(), destination.height(), 0, 0, destination, code);
}

void AveragingResamplePart(const Picture& source, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                           std::int32_t width, std::int32_t height, std::int32_t left, std::int32_t top,
                           Picture& destination, PixelCode code) {
    if (w <= 0 || h <= 0 || source.empty() || destination.empty() || width <= 0 || height <= 0) return;
    if (left < 0 || top < 0 || std::int64_t(left) + destination.width() > width ||
        std::int64_t(top) + destination.height() > height)
        return;
    const AxisGeometry gx = Geometry(x, w, source.width(), width, left, left + destination.width());
    const AxisGeometry gy = Geometry(y, h, source.height(), height, top, top + destination.height());
    if (gx.firstCell == gx.endCell || gy.firstCell == gy.endCell) return;
    if (gx.wholeFactor != 0 && gy.wholeFactor != 0 &&
        std::int64_t(gx.wholeFactor) * gy.wholeFactor <= kMostBlockPixels)
        BlockMeans(source, x + left * gx.wholeFactor, y + top * gy.wholeFactor, gx.wholeFactor, gy.wholeFactor,
                   destination, code);
    else if (gx.maxTaps + gy.maxTaps <= kFloatTaps)
        ResampleSeparable<float>(source, gx, gy, destination, code);
    else
        ResampleSeparable<double>(source, gx, gy, destination, code);
}

}  // namespace kadrix
