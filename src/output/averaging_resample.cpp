#include "output/averaging_resample.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <vector>

#include "base/row_bands.h"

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
template <typename Real>
struct Axis {
    std::int32_t firstCell = 0, endCell = 0;
    std::int32_t firstPixel = 0, endPixel = 0;  // every pixel any cell reads
    std::vector<std::int32_t> first, count;
    std::vector<std::size_t> offset;
    std::vector<Real> weight;
};

template <typename Real>
Axis<Real> MakeAxis(const AxisGeometry& g) {
    Axis<Real> axis;
    axis.firstCell = g.firstCell;
    axis.endCell = g.endCell;
    const std::size_t cells = std::size_t(g.endCell - g.firstCell);
    axis.first.reserve(cells);
    axis.count.reserve(cells);
    axis.offset.reserve(cells);
    for (std::int32_t i = g.firstCell; i < g.endCell; ++i) {
        const Wide lo = std::max<Wide>(g.base + i * g.step, 0);
        const Wide hi = std::min<Wide>(g.base + (i + 1) * g.step, g.end);
        const std::int32_t p0 = std::int32_t(lo / g.unit);
        const std::int32_t p1 = std::int32_t(CeilDiv(hi, g.unit));
        const double length = double(hi - lo);
        axis.first.push_back(p0);
        axis.count.push_back(p1 - p0);
        axis.offset.push_back(axis.weight.size());
        for (std::int32_t p = p0; p < p1; ++p) {
            const Wide overlap = std::min<Wide>(hi, (p + 1) * g.unit) - std::max<Wide>(lo, p * g.unit);
            axis.weight.push_back(Real(double(overlap) / length));
        }
    }
    if (cells != 0) {
        axis.firstPixel = axis.first.front();
        axis.endPixel = axis.first.back() + axis.count.back();
    }
    return axis;
}

const std::uint8_t* Bytes(const Pixel* p) { return reinterpret_cast<const std::uint8_t*>(p); }

// Blue, green and red means (the fourth lane is alpha, always opaque) to a pixel.
template <typename Real>
Pixel PackMeans(Real blue, Real green, Real red) {
    const auto level = [](Real v) { return std::min<std::uint32_t>(std::uint32_t(v + Real(0.5)), 255); };
    return 0xFF000000u | (level(red) << 16) | (level(green) << 8) | level(blue);
}

// acc = w * row, or acc += w * row, lane by lane over the bytes of a row.
template <typename Real>
inline void WeighRow(Real* acc, const std::uint8_t* row, std::size_t lanes, Real w, bool first) {
    if (first)
        for (std::size_t k = 0; k < lanes; ++k) acc[k] = w * Real(row[k]);
    else
        for (std::size_t k = 0; k < lanes; ++k) acc[k] += w * Real(row[k]);
}

// The vertical pass is most of the work; these copies let the compiler use the widest
// vectors the processor has, chosen once when the program loads.
[[gnu::target_clones("avx2", "default")]] void WeighRowClone(float* acc, const std::uint8_t* row, std::size_t lanes,
                                                           float w, bool first) {
    WeighRow(acc, row, lanes, w, first);
}
[[gnu::target_clones("avx2", "default")]] void WeighRowClone(double* acc, const std::uint8_t* row,
                                                           std::size_t lanes, double w, bool first) {
    WeighRow(acc, row, lanes, w, first);
}

// Destination rows [begin, end) of the overlapping ones, vertical pass first: the
// cell's source rows are summed into one row of column means (columns holds four
// lanes per source pixel), which the horizontal pass then averages cell by cell.
template <typename Real>
void ResampleBand(const Picture& source, const Axis<Real>& ax, const Axis<Real>& ay, std::int32_t begin,
                  std::int32_t end, std::vector<Real>& columns, Picture& destination) {
    const std::size_t lanes = 4 * std::size_t(ax.endPixel - ax.firstPixel);
    Real* acc = columns.data();
    const std::int32_t cellsAcross = ax.endCell - ax.firstCell;
    for (std::int32_t c = begin; c < end; ++c) {
        const Real* wy = &ay.weight[ay.offset[c]];
        for (std::int32_t t = 0; t < ay.count[c]; ++t)
            WeighRowClone(acc, Bytes(source.row(ay.first[c] + t) + ax.firstPixel), lanes, wy[t], t == 0);
        Pixel* out = destination.row(ay.firstCell + c) + ax.firstCell;
        for (std::int32_t i = 0; i < cellsAcross; ++i) {
            const Real* wx = &ax.weight[ax.offset[i]];
            const Real* a = acc + 4 * std::size_t(ax.first[i] - ax.firstPixel);
            Real blue = 0, green = 0, red = 0;
            for (std::int32_t t = 0; t < ax.count[i]; ++t, a += 4) {
                blue += wx[t] * a[0];
                green += wx[t] * a[1];
                red += wx[t] * a[2];
            }
            out[i] = PackMeans(blue, green, red);
        }
    }
}

template <typename Real>
void ResampleSeparable(const Picture& source, const AxisGeometry& gx, const AxisGeometry& gy, Picture& destination) {
    const Axis<Real> ax = MakeAxis<Real>(gx);
    const Axis<Real> ay = MakeAxis<Real>(gy);
    const std::int32_t rows = ay.endCell - ay.firstCell;
    const std::size_t lanes = 4 * std::size_t(ax.endPixel - ax.firstPixel);
    const std::size_t bytesRead = lanes * std::size_t(ay.endPixel - ay.firstPixel);
    const int bands = BandCount(rows, bytesRead);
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
[[gnu::target_clones("avx2", "default")]] void SumRows(std::uint16_t* sums, const Pixel* firstRow,
                                                     std::size_t stride, std::int32_t fy, std::size_t lanes) {
    const std::uint8_t* row = Bytes(firstRow);
    for (std::size_t k = 0; k < lanes; ++k) sums[k] = row[k];
    for (std::int32_t t = 1; t < fy; ++t) {
        row += stride;
        for (std::size_t k = 0; k < lanes; ++k) sums[k] = std::uint16_t(sums[k] + row[k]);
    }
}

// Exactly 2 x 2 blocks, the zoom to 50 per cent: (a + b + c + d + 2) / 4 per channel.
[[gnu::target_clones("avx2", "default")]] void HalveRow(Pixel* out, const Pixel* top, const Pixel* bottom,
                                                      std::int32_t width) {
    const std::uint8_t* a = Bytes(top);
    const std::uint8_t* b = Bytes(bottom);
    std::uint8_t* o = reinterpret_cast<std::uint8_t*>(out);
    for (std::int32_t i = 0; i < 4 * width; i += 4) {
        const std::size_t k = 2 * std::size_t(i);
        for (int lane = 0; lane < 4; ++lane)
            o[i + lane] = std::uint8_t((a[k + lane] + a[k + lane + 4] + b[k + lane] + b[k + lane + 4] + 2) >> 2);
    }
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
                for (const std::uint16_t* a = s + 4 * std::size_t(i) * std::size_t(fx), *e = a + 4 * fx; a != e; a += 4) {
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
