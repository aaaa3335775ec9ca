#include "formats/jpeg_sizes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numeric>
#include <queue>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/huge_pages.h"
#include "formats/jpeg_library.h"

namespace kadrix {
namespace {

// The natural (row by row) index of each zigzag position.
constexpr std::array<int, 64> kNaturalOrder = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// libjpeg's floating-point forward DCT (Arai, Agui and Nakajima), in the order
// of operations its SIMD and plain versions share; the outputs are scaled by
// the factors the quantisation divides out again.
void ForwardDct(float* data) {
    constexpr float c707 = 0.707106781f, c382 = 0.382683433f, c541 = 0.541196100f, c1306 = 1.306562965f;
    const auto pass = [&](float* d, int step) {
        const float tmp0 = d[0 * step] + d[7 * step], tmp7 = d[0 * step] - d[7 * step];
        const float tmp1 = d[1 * step] + d[6 * step], tmp6 = d[1 * step] - d[6 * step];
        const float tmp2 = d[2 * step] + d[5 * step], tmp5 = d[2 * step] - d[5 * step];
        const float tmp3 = d[3 * step] + d[4 * step], tmp4 = d[3 * step] - d[4 * step];
        float tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3, tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
        d[0 * step] = tmp10 + tmp11;
        d[4 * step] = tmp10 - tmp11;
        const float z1 = (tmp12 + tmp13) * c707;
        d[2 * step] = tmp13 + z1;
        d[6 * step] = tmp13 - z1;
        tmp10 = tmp4 + tmp5;
        tmp11 = tmp5 + tmp6;
        tmp12 = tmp6 + tmp7;
        const float z5 = (tmp10 - tmp12) * c382;
        const float z2 = c541 * tmp10 + z5, z4 = c1306 * tmp12 + z5, z3 = tmp11 * c707;
        const float z11 = tmp7 + z3, z13 = tmp7 - z3;
        d[5 * step] = z13 + z2;
        d[3 * step] = z13 - z2;
        d[1 * step] = z11 + z4;
        d[7 * step] = z11 - z4;
    };
    for (int row = 0; row < 8; ++row) pass(data + 8 * row, 1);
    for (int column = 0; column < 8; ++column) pass(data + column, 8);
}

// libjpeg's YCbCr conversion of a row: 16-bit fixed point, rounded as its
// tables round. Written plainly, so that the compiler does it in vectors.
void ConvertRow(const Pixel* pixels, int width, std::uint8_t* y, std::uint8_t* cb, std::uint8_t* cr) {
    constexpr std::int32_t half = 1 << 15, offset = 128 << 16;
    for (int x = 0; x < width; ++x) {
        const Pixel p = pixels[x];
        const std::int32_t r = std::int32_t(p >> 16 & 0xFF), g = std::int32_t(p >> 8 & 0xFF), b = std::int32_t(p & 0xFF);
        y[x] = std::uint8_t((19595 * r + 38470 * g + 7471 * b + half) >> 16);
        cb[x] = std::uint8_t((-11059 * r - 21709 * g + 32768 * b + offset + half - 1) >> 16);
        cr[x] = std::uint8_t((32768 * r - 27439 * g - 5329 * b + offset + half - 1) >> 16);
    }
}

// One block's coefficients quantised, with which of them are at least 1, 2
// and 4 in magnitude (bit k for zigzag position k).
struct QuantisedBlock {
    alignas(16) std::array<std::int16_t, 64> value;
    std::uint64_t atLeast1 = 0, atLeast2 = 0, atLeast4 = 0;
};

// libjpeg's quantisation of the floating-point DCT: the product with the
// divisor rounded to nearest, ties to even, as its SSE2 code rounds on x86-64;
// the plain C version elsewhere rounds ties up.
void Quantise(const float* raw, const float* divisors, QuantisedBlock& out) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), three = _mm_set1_epi16(3);
    std::uint64_t m1 = 0, m2 = 0, m4 = 0;
    for (int i = 0; i < 64; i += 16) {
        __m128i v[2];
        for (int h = 0; h < 2; ++h) {
            const int j = i + 8 * h;
            const __m128i a = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(raw + j), _mm_loadu_ps(divisors + j)));
            const __m128i b = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(raw + j + 4), _mm_loadu_ps(divisors + j + 4)));
            v[h] = _mm_packs_epi32(a, b);
            _mm_store_si128(reinterpret_cast<__m128i*>(out.value.data() + j), v[h]);
            const __m128i sign = _mm_srai_epi16(v[h], 15);
            v[h] = _mm_sub_epi16(_mm_xor_si128(v[h], sign), sign);  // magnitudes
        }
        const auto mask = [&](__m128i above) {
            return std::uint64_t(unsigned(_mm_movemask_epi8(
                _mm_packs_epi16(_mm_cmpgt_epi16(v[0], above), _mm_cmpgt_epi16(v[1], above)))));
        };
        m1 |= mask(zero) << i;
        m2 |= mask(one) << i;
        m4 |= mask(three) << i;
    }
    out.atLeast1 = m1;
    out.atLeast2 = m2;
    out.atLeast4 = m4;
#else
    out.atLeast1 = out.atLeast2 = out.atLeast4 = 0;
    for (int k = 0; k < 64; ++k) {
        const int v = int(raw[k] * divisors[k] + 16384.5f) - 16384;
        out.value[std::size_t(k)] = std::int16_t(v);
        const int a = std::abs(v);
        out.atLeast1 |= std::uint64_t(a >= 1) << k;
        out.atLeast2 |= std::uint64_t(a >= 2) << k;
        out.atLeast4 |= std::uint64_t(a >= 4) << k;
    }
#endif
}

// The magnitude Quantise gives a coefficient of this magnitude.
int QuantisedMagnitude(float magnitude, float divisor) {
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(magnitude * divisor));
#else
    return int(magnitude * divisor + 16384.5f) - 16384;
#endif
}

// The least whole magnitude that quantises to at least `least`.
int FirstMagnitude(int least, float divisor) {
    int magnitude = std::max(0, int(std::ceil((float(least) - 0.5f) / divisor)) - 1);
    while (magnitude > 0 && QuantisedMagnitude(float(magnitude - 1), divisor) >= least) --magnitude;
    while (QuantisedMagnitude(float(magnitude), divisor) < least) ++magnitude;
    return magnitude;
}

// The histogram's bins: each whole magnitude below 256, then 8 at a time up
// to 2047, larger ones in the last.
constexpr int kLastBin = 256 + (2048 - 256) / 8 - 1;
// The first bin that starts at magnitude or above.
int BinFrom(int magnitude) { return magnitude < 256 ? magnitude : 256 + (magnitude - 256 + 7) / 8; }

// The histogram bin of each of a block's 64 coefficients: of the whole part of
// its magnitude, which the DCT of 8-bit samples keeps far inside int's range.
void MagnitudeBins(const float* coefficients, std::int32_t* bins) {
#if defined(__SSE2__)
    const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128i small = _mm_set1_epi32(256), last = _mm_set1_epi32(kLastBin);
    for (int i = 0; i < 64; i += 4) {
        const __m128i magnitude = _mm_cvttps_epi32(_mm_and_ps(_mm_loadu_ps(coefficients + i), magnitudeMask));
        __m128i over = _mm_sub_epi32(magnitude, small);
        over = _mm_andnot_si128(_mm_srai_epi32(over, 31), over);  // at least 0
        __m128i bin = _mm_add_epi32(_mm_sub_epi32(magnitude, over), _mm_srli_epi32(over, 3));
        const __m128i beyond = _mm_cmpgt_epi32(bin, last);
        bin = _mm_or_si128(_mm_andnot_si128(beyond, bin), _mm_and_si128(beyond, last));
        _mm_store_si128(reinterpret_cast<__m128i*>(bins + i), bin);
    }
#else
    for (int i = 0; i < 64; ++i) {
        const int magnitude = int(std::fabs(coefficients[i]));
        const int over = std::max(magnitude - 256, 0);
        bins[i] = std::min(magnitude - over + (over >> 3), kLastBin);
    }
#endif
}

// The value Quantise gives a coefficient.
int SignedQuantised(float coefficient, float divisor) {
    const int magnitude = QuantisedMagnitude(std::fabs(coefficient), divisor);
    return coefficient < 0 ? -magnitude : magnitude;
}

// libjpeg's divisors for a quantisation table, in zigzag order.
std::array<float, 64> Divisors(const std::array<std::uint16_t, 64>& table) {
    static constexpr double scale[8] = {1.0, 1.387039845, 1.306562965, 1.175875602,
                                        1.0, 0.785694958, 0.541196100, 0.275899379};
    std::array<float, 64> divisors{};
    for (int k = 0; k < 64; ++k) {
        const int n = kNaturalOrder[std::size_t(k)];
        divisors[std::size_t(k)] = float(1.0 / (double(table[std::size_t(n)]) * scale[n / 8] * scale[n % 8] * 8.0));
    }
    return divisors;
}

int Category(int magnitude) { return std::bit_width(unsigned(magnitude)); }

using Tally = JpegSymbolTally;

// The code length libjpeg's jpeg_gen_optimal_table gives each symbol for these
// counts, with its tie-breaking (the later symbol first) and its way of
// shortening codes beyond 16 bits. Symbols not counted get 0.
std::array<int, 256> OptimalLengths(const std::array<std::uint64_t, 256>& counts) {
    std::array<int, 257> codesize{}, others{};
    others.fill(-1);
    // The smallest count first; of equal counts, the larger symbol.
    using Entry = std::pair<std::uint64_t, int>;
    const auto later = [](const Entry& a, const Entry& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> queue(later);
    for (int s = 0; s < 256; ++s)
        if (counts[std::size_t(s)]) queue.push({counts[std::size_t(s)], s});
    queue.push({1, 256});  // keeps the all-ones code from any real symbol
    while (queue.size() > 1) {
        const Entry first = queue.top();
        queue.pop();
        const Entry second = queue.top();
        queue.pop();
        int c1 = first.second, c2 = second.second;
        ++codesize[std::size_t(c1)];
        while (others[std::size_t(c1)] >= 0) {
            c1 = others[std::size_t(c1)];
            ++codesize[std::size_t(c1)];
        }
        others[std::size_t(c1)] = c2;
        ++codesize[std::size_t(c2)];
        while (others[std::size_t(c2)] >= 0) {
            c2 = others[std::size_t(c2)];
            ++codesize[std::size_t(c2)];
        }
        queue.push({first.first + second.first, first.second});
    }
    std::array<int, 33> bits{};
    for (const int size : codesize)
        if (size) ++bits[std::size_t(std::min(size, 32))];
    int i = 32;
    for (; i > 16; --i)
        while (bits[std::size_t(i)] > 0) {
            int j = i - 2;
            while (bits[std::size_t(j)] == 0) --j;
            bits[std::size_t(i)] -= 2;
            ++bits[std::size_t(i - 1)];
            bits[std::size_t(j + 1)] += 2;
            --bits[std::size_t(j)];
        }
    while (bits[std::size_t(i)] == 0) --i;
    --bits[std::size_t(i)];
    // Symbols take the lengths in order of their first code size, then value.
    std::array<int, 256> lengths{};
    int length = 1, left = bits[1];
    for (int size = 1; size <= 32; ++size)
        for (int s = 0; s < 256; ++s) {
            if (codesize[std::size_t(s)] != size) continue;
            while (left == 0) left = bits[std::size_t(++length)];
            lengths[std::size_t(s)] = length;
            --left;
        }
    return lengths;
}

// The lengths of a fixed table's codes, from its counts of codes of each length.
std::array<int, 256> FixedLengths(const JpegHuffmanTable& table) {
    std::array<int, 256> lengths{};
    std::size_t next = 0;
    for (int length = 1; length <= 16; ++length)
        for (int n = 0; n < table.bits[std::size_t(length)]; ++n) lengths[table.symbols[next++]] = length;
    return lengths;
}

std::uint64_t CodedBits(const Tally& tally, const std::array<int, 256>& lengths) {
    std::uint64_t bits = tally.extraBits;
    for (std::size_t s = 0; s < 256; ++s) bits += tally.symbols[s] * std::uint64_t(lengths[s]);
    return bits;
}

std::uint64_t SymbolsUsed(const Tally& tally) {
    return std::uint64_t(std::count_if(tally.symbols.begin(), tally.symbols.end(), [](std::uint64_t n) { return n > 0; }));
}

// The bytes of a scan's coded data before stuffing: padded with one bits to a whole byte.
std::size_t ScanBytes(std::uint64_t bits) { return std::size_t((bits + 7) / 8); }

// The code for a run of blocks with nothing more in a band, and its bits.
void CountEndOfBandRun(Tally& tally, std::uint32_t run) {
    if (run == 0) return;
    const int bits = std::bit_width(run) - 1;
    ++tally.symbols[std::size_t(bits << 4)];
    tally.extraBits += std::uint64_t(bits);
}

// A first AC scan of a progressive file over zigzag positions first..last with
// the point transform shift: runs of blocks without a coefficient there are
// coded as one end-of-band run.
struct AcFirstScan {
    AcFirstScan(int firstPosition, int lastPosition, int pointShift)
        : first(firstPosition), last(lastPosition), shift(pointShift) {}
    int first, last, shift;
    Tally tally;
    std::uint32_t endOfBandRun = 0;

    void endRun() {
        CountEndOfBandRun(tally, endOfBandRun);
        endOfBandRun = 0;
    }
    void add(const QuantisedBlock& block, std::uint64_t coded) {
        if (coded && endOfBandRun) endRun();
        int previous = first - 1;
        while (coded) {
            const int k = std::countr_zero(coded);
            coded &= coded - 1;
            int run = k - previous - 1;
            for (; run > 15; run -= 16) ++tally.symbols[0xF0];
            const int size = Category(std::abs(block.value[std::size_t(k)]) >> shift);
            ++tally.symbols[std::size_t((run << 4) + size)];
            tally.extraBits += std::uint64_t(size);
            previous = k;
        }
        if (previous < last && ++endOfBandRun == 0x7FFF) endRun();
    }
};

// A refining AC scan over positions 1..63: one more bit of every coefficient
// already sent, and the coefficients that become nonzero with it.
struct AcRefineScan {
    Tally tally;
    std::uint32_t endOfBandRun = 0;
    std::uint32_t bufferedBits = 0;  // correction bits held for the end-of-band run

    void endRun() {
        if (endOfBandRun == 0) return;
        CountEndOfBandRun(tally, endOfBandRun);
        tally.extraBits += bufferedBits;
        endOfBandRun = 0;
        bufferedBits = 0;
    }
    // sent: nonzero after this scan; fresh: of those, the ones this scan makes nonzero.
    void add(std::uint64_t sent, std::uint64_t fresh) {
        const int lastFresh = fresh ? 63 - std::countl_zero(fresh) : 1;
        int run = 0, previous = 0;
        std::uint32_t corrections = 0;
        while (sent) {
            const int k = std::countr_zero(sent);
            sent &= sent - 1;
            run += k - previous - 1;
            previous = k;
            while (run > 15 && k <= lastFresh) {
                endRun();
                ++tally.symbols[0xF0];
                run -= 16;
                tally.extraBits += corrections;
                corrections = 0;
            }
            if (!(fresh >> k & 1)) {
                ++corrections;
                continue;
            }
            endRun();
            ++tally.symbols[std::size_t((run << 4) + 1)];
            tally.extraBits += 1 + corrections;
            corrections = 0;
            run = 0;
        }
        if (run > 0 || previous < 63 || corrections > 0) {
            ++endOfBandRun;
            bufferedBits += corrections;
            if (endOfBandRun == 0x7FFF || bufferedBits > 1000 - 64 + 1) endRun();
        }
    }
};

constexpr std::uint64_t kAllAc = ~std::uint64_t(1);
constexpr std::uint64_t Positions(int first, int last) {
    return (last == 63 ? ~std::uint64_t(0) : (std::uint64_t(1) << (last + 1)) - 1) & ~((std::uint64_t(1) << first) - 1);
}

// Marker segments of every file: SOI, JFIF APP0, two DQT, SOF, EOI.
constexpr std::size_t kFixedHeaderBytes = 2 + 18 + 2 * 69 + 19 + 2;
constexpr std::size_t HuffmanTableBytes(std::uint64_t symbols) { return 21 + std::size_t(symbols); }
constexpr std::size_t ScanHeaderBytes(int components) { return 8 + 2 * std::size_t(components); }

// libjpeg's tables at each quality, with their divisors and the fixed codes'
// lengths, made once.
struct QualityTables {
    JpegEncodeTables tables;
    std::array<std::array<float, 64>, 2> divisors;
    std::array<std::array<int, 256>, 2> dcLengths, acLengths;
    std::size_t baselineHeaderBytes = 0;  // every byte of a baseline file but its coded data
};

const QualityTables& TablesAt(int quality) {
    static const std::vector<QualityTables> all = [] {
        std::vector<QualityTables> made(101);
        for (int q = 1; q <= 100; ++q) {
            QualityTables& t = made[std::size_t(q)];
            t.tables = EncodeTablesAt(q);
            for (std::size_t i = 0; i < 2; ++i) {
                t.divisors[i] = Divisors(t.tables.quantisation[i]);
                t.dcLengths[i] = FixedLengths(t.tables.dc[i]);
                t.acLengths[i] = FixedLengths(t.tables.ac[i]);
            }
            t.baselineHeaderBytes = kFixedHeaderBytes + ScanHeaderBytes(3);
            for (const JpegHuffmanTable* table : {&t.tables.dc[0], &t.tables.dc[1], &t.tables.ac[0], &t.tables.ac[1]})
                t.baselineHeaderBytes +=
                    HuffmanTableBytes(std::accumulate(table->bits.begin() + 1, table->bits.end(), std::uint64_t(0)));
        }
        made[0] = made[1];
        return made;
    }();
    return all[std::size_t(std::clamp(quality, 1, 100))];
}


}  // namespace

namespace {

// The buffers of the last small JpegSizes on this thread, kept for the next:
// first touching fresh memory costs more than transforming a small picture.
constexpr std::size_t kKeptFloats = std::size_t(1) << 20;
struct KeptBuffers {
    float* coefficients = nullptr;
    std::size_t floats = 0;
    std::array<std::vector<std::uint32_t>, 2> histograms;
    ~KeptBuffers() { delete[] coefficients; }
};
thread_local KeptBuffers tKept;

}  // namespace

void CoefficientRelease::operator()(float* coefficients) const {
    if (mappedBytes) {
        UnmapHugePages(coefficients, mappedBytes);
    } else if (floats <= kKeptFloats && floats > tKept.floats) {
        delete[] tKept.coefficients;
        tKept.coefficients = coefficients;
        tKept.floats = floats;
    } else {
        delete[] coefficients;
    }
}

JpegSizes::~JpegSizes() {
    if (atLeast_[0].capacity() > tKept.histograms[0].capacity()) tKept.histograms = std::move(atLeast_);
}

JpegSizes::JpegSizes(const Picture& picture, const std::atomic<bool>* stop)
    : width_(picture.width()), height_(picture.height()) {
    mcusWide_ = (width_ + 15) / 16;
    mcusHigh_ = (height_ + 15) / 16;
    Component& luma = components_[0];
    luma.blocksWide = (width_ + 7) / 8;
    luma.blocksHigh = (height_ + 7) / 8;
    for (int c = 1; c < 3; ++c) {
        components_[std::size_t(c)].blocksWide = mcusWide_;
        components_[std::size_t(c)].blocksHigh = mcusHigh_;
        components_[std::size_t(c)].table = 1;
    }
    // One buffer for the three components. A large one in mapped memory:
    // zeroing and first touching that much in small pages costs more than the transform.
    std::size_t floats = 0;
    for (const Component& c : components_) floats += c.blocks() * 64;
    floats = std::max<std::size_t>(floats, 64);
    std::size_t mapped = 0;
    void* mapping = floats * sizeof(float) >= (std::size_t(8) << 20) ? MapHugePages(floats * sizeof(float), mapped) : nullptr;
    if (mapping) {
        coefficients_ = {static_cast<float*>(mapping), {mapped, floats}};
    } else if (tKept.floats >= floats) {
        coefficients_ = {std::exchange(tKept.coefficients, nullptr), {0, std::exchange(tKept.floats, 0)}};
    } else {
        coefficients_ = {new float[floats], {0, floats}};
    }
    float* next = coefficients_.get();
    for (Component& c : components_) {
        c.coefficients = next;
        next += c.blocks() * 64;
    }
    if (floats <= kKeptFloats) atLeast_ = std::move(tKept.histograms);
    for (std::vector<std::uint32_t>& histogram : atLeast_) histogram.assign(std::size_t(64) * kBins, 0);
    tableBlocks_ = {components_[0].blocks(), components_[1].blocks() + components_[2].blocks()};

    // One row of MCUs at a time: 16 picture rows, the last repeated below the
    // picture, the last column repeated to its right, as libjpeg pads them.
    const int lumaWidth = luma.blocksWide * 8, chromaWidth = mcusWide_ * 8;
    std::vector<std::uint8_t> y(std::size_t(lumaWidth) * 16), cb(std::size_t(chromaWidth) * 2 * 16),
        cr(cb.size()), cbHalf(std::size_t(chromaWidth) * 8), crHalf(cbHalf.size());
    const int chromaRows = (height_ + 1) / 2;  // rows of the subsampled planes that come from the picture
    alignas(16) float block[64];
    for (int mcuRow = 0; mcuRow < mcusHigh_; ++mcuRow) {
        if (stop != nullptr && stop->load()) throw EncodeStopped();
        for (int row = 0; row < 16; ++row) {
            std::uint8_t* yRow = y.data() + std::size_t(row) * std::size_t(lumaWidth);
            std::uint8_t* cbRow = cb.data() + std::size_t(row) * std::size_t(2 * chromaWidth);
            std::uint8_t* crRow = cr.data() + std::size_t(row) * std::size_t(2 * chromaWidth);
            if (mcuRow * 16 + row >= height_) {  // below the picture: its last row again
                std::copy_n(yRow - lumaWidth, lumaWidth, yRow);
                std::copy_n(cbRow - 2 * chromaWidth, 2 * chromaWidth, cbRow);
                std::copy_n(crRow - 2 * chromaWidth, 2 * chromaWidth, crRow);
                continue;
            }
            ConvertRow(picture.row(mcuRow * 16 + row), width_, yRow, cbRow, crRow);
            std::fill(yRow + width_, yRow + lumaWidth, yRow[width_ - 1]);
            std::fill(cbRow + width_, cbRow + 2 * chromaWidth, cbRow[width_ - 1]);
            std::fill(crRow + width_, crRow + 2 * chromaWidth, crRow[width_ - 1]);
        }
        // 2 x 2 means with libjpeg's alternating bias; rows below the picture
        // repeat its last subsampled row.
        for (int row = 0; row < 8; ++row) {
            const int from = std::min(mcuRow * 8 + row, chromaRows - 1) - mcuRow * 8;
            for (const auto& [full, half] : {std::pair{&cb, &cbHalf}, std::pair{&cr, &crHalf}}) {
                const std::uint8_t* top = full->data() + std::size_t(2 * from) * std::size_t(2 * chromaWidth);
                const std::uint8_t* bottom = top + 2 * chromaWidth;
                std::uint8_t* out = half->data() + std::size_t(row) * std::size_t(chromaWidth);
                for (int x = 0; x < chromaWidth; ++x)
                    out[x] = std::uint8_t((top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 1 + (x & 1)) >> 2);
            }
        }
        const auto transform = [&](Component& c, const std::uint8_t* plane, int stride, int blockRow, int blockColumn,
                                   int top) {
            for (int r = 0; r < 8; ++r)
                for (int x = 0; x < 8; ++x)
                    block[8 * r + x] = float(int(plane[std::size_t(top + r) * std::size_t(stride) + std::size_t(8 * blockColumn + x)]) - 128);
            ForwardDct(block);
            float* out = c.coefficients +
                         (std::size_t(blockRow) * std::size_t(c.blocksWide) + std::size_t(blockColumn)) * 64;
            for (int k = 0; k < 64; ++k) out[k] = block[kNaturalOrder[std::size_t(k)]];
            // The AC magnitudes into the histogram of their position.
            alignas(16) std::int32_t bins[64];
            MagnitudeBins(out, bins);
            std::uint32_t* histogram = atLeast_[std::size_t(c.table)].data();
            for (std::size_t k = 1; k < 64; ++k) ++histogram[k * kBins + std::size_t(bins[k])];
        };
        for (int r = 0; r < 2 && mcuRow * 2 + r < luma.blocksHigh; ++r)
            for (int bx = 0; bx < luma.blocksWide; ++bx) transform(luma, y.data(), lumaWidth, mcuRow * 2 + r, bx, 8 * r);
        for (int bx = 0; bx < mcusWide_; ++bx) {
            transform(components_[1], cbHalf.data(), chromaWidth, mcuRow, bx, 0);
            transform(components_[2], crHalf.data(), chromaWidth, mcuRow, bx, 0);
        }
    }
    // The DC differences the coder takes, before quantisation, in its order
    // (padding blocks repeat the DC before them, so they add none).
    {
        std::array<float, 3> last{};
        const auto take = [&](std::size_t c, float dc) {
            dcDifferences_[std::size_t(components_[c].table)].push_back(std::fabs(dc - last[c]));
            last[c] = dc;
        };
        for (int my = 0; my < mcusHigh_; ++my)
            for (int mx = 0; mx < mcusWide_; ++mx) {
                for (int by = 2 * my; by < std::min(2 * my + 2, luma.blocksHigh); ++by)
                    for (int bx = 2 * mx; bx < std::min(2 * mx + 2, luma.blocksWide); ++bx)
                        take(0, luma.coefficients[(std::size_t(by) * std::size_t(luma.blocksWide) + std::size_t(bx)) * 64]);
                for (std::size_t c = 1; c < 3; ++c)
                    take(c, components_[c].coefficients[(std::size_t(my) * std::size_t(mcusWide_) + std::size_t(mx)) * 64]);
            }
    }
    // From counts of each whole magnitude to counts of it and more.
    for (std::vector<std::uint32_t>& histogram : atLeast_)
        for (std::size_t k = 1; k < 64; ++k) {
            std::uint32_t* counts = histogram.data() + k * (kBins);
            for (int b = kBins - 2; b >= 0; --b) counts[b] += counts[b + 1];
        }
}

std::pair<std::array<JpegSymbolTally, 2>, std::uint64_t> JpegSizes::tallyDc(const std::array<std::vector<std::int16_t>, 3>& dc,
                                                                   bool progressive) const {
    // DC differences in the interleaved order: per MCU, four luma blocks then
    // one of each chrominance, after the point transform of a progressive
    // file's first scan. Blocks padding the picture to whole MCUs repeat the
    // DC before them and have no AC coefficient; they are counted apart too.
    std::array<Tally, 2> tally;
    const int shift = progressive ? 1 : 0;
    std::array<int, 3> last{};
    std::uint64_t padding = 0;
    const auto code = [&](std::size_t c, int value) {
        const int difference = value - last[c];
        last[c] = value;
        const int size = Category(std::abs(difference));
        ++tally[std::size_t(components_[c].table)].symbols[std::size_t(size)];
        tally[std::size_t(components_[c].table)].extraBits += std::uint64_t(size);
    };
    const Component& luma = components_[0];
    for (int my = 0; my < mcusHigh_; ++my)
        for (int mx = 0; mx < mcusWide_; ++mx) {
            for (int by = 2 * my; by < 2 * my + 2; ++by)
                for (int bx = 2 * mx; bx < 2 * mx + 2; ++bx) {
                    if (by < luma.blocksHigh && bx < luma.blocksWide) {
                        code(0, dc[0][std::size_t(by) * std::size_t(luma.blocksWide) + std::size_t(bx)] >> shift);
                    } else {
                        ++tally[0].symbols[0];
                        ++padding;
                    }
                }
            for (std::size_t c = 1; c < 3; ++c) code(c, dc[c][std::size_t(my) * std::size_t(mcusWide_) + std::size_t(mx)] >> shift);
        }
    return {tally, padding};
}

std::size_t JpegSizes::countedBytes(int quality, bool progressive, std::size_t stopAbove) const {
    const QualityTables& at = TablesAt(quality);
    const std::array<std::array<int, 256>, 2>& acLengths = at.acLengths;
    // Per component: its blocks' DC values (row by row), and the AC scans of
    // either form of file, fed block by block in the order they code them.
    std::array<std::vector<std::int16_t>, 3> dc;
    std::array<AcFirstScan, 4> firstScans = {AcFirstScan{1, 5, 2}, AcFirstScan{6, 63, 2}, AcFirstScan{1, 63, 1},
                                             AcFirstScan{1, 63, 1}};
    std::array<AcRefineScan, 4> refineScans;  // luma to shift 1, then each component to 0
    // What the AC codes so far cost at least: their own bits, and the codes
    // at their fixed lengths or, made for the file, at a bit each.
    std::uint64_t baselineBits = 0;
    const auto atLeast = [&] {
        std::uint64_t bits = baselineBits;
        if (progressive)
            for (const Tally* t : {&firstScans[0].tally, &firstScans[1].tally, &firstScans[2].tally, &firstScans[3].tally,
                                   &refineScans[0].tally, &refineScans[1].tally, &refineScans[2].tally, &refineScans[3].tally})
                bits += t->extraBits + std::accumulate(t->symbols.begin(), t->symbols.end(), std::uint64_t(0));
        return kFixedHeaderBytes + ScanBytes(bits);
    };
    const std::array<std::array<float, 64>, 2>& divisors = at.divisors;
    QuantisedBlock q;
    for (std::size_t c = 0; c < 3; ++c) {
        const Component& component = components_[c];
        const float* d = divisors[std::size_t(component.table)].data();
        const std::size_t blocks = component.blocks();
        dc[c].resize(blocks);
        const std::array<int, 256>& lengths = acLengths[std::size_t(component.table)];
        for (std::size_t b = 0; b < blocks; ++b) {
            if (b % 64 == 63 && stopAbove != kNoStop)
                if (const std::size_t bytes = atLeast(); bytes > stopAbove) return bytes;
            Quantise(component.coefficients + b * 64, d, q);
            dc[c][b] = q.value[0];
            if (!progressive) {
                // A fixed table: each code's bits go straight into the sum.
                std::uint64_t coded = q.atLeast1 & kAllAc;
                int previous = 0;
                while (coded) {
                    const int k = std::countr_zero(coded);
                    coded &= coded - 1;
                    int run = k - previous - 1;
                    for (; run > 15; run -= 16) baselineBits += std::uint64_t(lengths[0xF0]);
                    const int size = Category(std::abs(q.value[std::size_t(k)]));
                    baselineBits += std::uint64_t(lengths[std::size_t((run << 4) + size)] + size);
                    previous = k;
                }
                if (previous < 63) baselineBits += std::uint64_t(lengths[0x00]);
            } else if (c == 0) {
                firstScans[0].add(q, q.atLeast4 & Positions(1, 5));
                firstScans[1].add(q, q.atLeast4 & Positions(6, 63));
                refineScans[0].add(q.atLeast2 & kAllAc, q.atLeast2 & ~q.atLeast4 & kAllAc);
                refineScans[1].add(q.atLeast1 & kAllAc, q.atLeast1 & ~q.atLeast2 & kAllAc);
            } else {
                firstScans[1 + c].add(q, q.atLeast2 & kAllAc);
                refineScans[1 + c].add(q.atLeast1 & kAllAc, q.atLeast1 & ~q.atLeast2 & kAllAc);
            }
        }
    }

    const auto [dcTally, padding] = tallyDc(dc, progressive);

    if (!progressive) {
        std::uint64_t bits = baselineBits + padding * std::uint64_t(at.acLengths[0][0x00]);
        for (std::size_t t = 0; t < 2; ++t) bits += CodedBits(dcTally[t], at.dcLengths[t]);
        return at.baselineHeaderBytes + ScanBytes(bits);
    }

    // The progressive script: DC first, luma 1-5, Cr, Cb, luma 6-63, luma
    // refined to shift 1, DC refined, then Cr, Cb and luma refined to 0. Each
    // scan with Huffman codes brings its own optimal tables.
    std::size_t bytes = kFixedHeaderBytes;
    const auto withTable = [&](const Tally& tally) {
        bytes += ScanHeaderBytes(1) + HuffmanTableBytes(SymbolsUsed(tally)) +
                 ScanBytes(CodedBits(tally, OptimalLengths(tally.symbols)));
    };
    bytes += ScanHeaderBytes(3) + HuffmanTableBytes(SymbolsUsed(dcTally[0])) + HuffmanTableBytes(SymbolsUsed(dcTally[1])) +
             ScanBytes(CodedBits(dcTally[0], OptimalLengths(dcTally[0].symbols)) +
                       CodedBits(dcTally[1], OptimalLengths(dcTally[1].symbols)));
    for (AcFirstScan& s : firstScans) s.endRun();
    for (AcRefineScan& s : refineScans) s.endRun();
    withTable(firstScans[0].tally);
    withTable(firstScans[3].tally);  // Cr
    withTable(firstScans[2].tally);  // Cb
    withTable(firstScans[1].tally);
    withTable(refineScans[0].tally);
    bytes += ScanHeaderBytes(3) + ScanBytes(std::uint64_t(mcusWide_) * std::uint64_t(mcusHigh_) * 6);
    withTable(refineScans[3].tally);
    withTable(refineScans[2].tally);
    withTable(refineScans[1].tally);
    return bytes;
}

std::size_t JpegSizes::floor(int quality, bool progressive, bool steady) const {
    const QualityTables& at = TablesAt(quality);
    std::uint64_t bits = 0;
    std::size_t bytes = kFixedHeaderBytes;
    for (std::size_t t = 0; t < 2; ++t) {
        // The least a coefficient of each category costs: a code and its
        // bits, taken as at most what any larger category costs. A
        // progressive file codes each coefficient once and sends its bits over
        // several scans; its codes are at least a bit long.
        std::array<int, 16> cost{};
        const std::array<int, 256>& lengths = at.acLengths[t];
        for (int size = 1; size < 16; ++size) {
            int least = 1;
            if (!progressive) {
                least = 1 << 20;
                for (int run = 0; run < 16; ++run)
                    if (const int length = lengths[std::size_t(run << 4 | size)]) least = std::min(least, length);
            }
            cost[std::size_t(size)] = least + size;
        }
        for (int size = 14; size >= 1; --size) cost[std::size_t(size)] = std::min(cost[std::size_t(size)], cost[std::size_t(size + 1)]);
        const std::array<float, 64>& divisors = at.divisors[t];
        for (std::size_t k = 1; k < 64; ++k) {
            const std::uint32_t* atLeast = atLeast_[t].data() + k * (kBins);
            for (int size = 1; size < 16; ++size) {
                const int bin = BinFrom(FirstMagnitude(1 << (size - 1), divisors[k]));
                if (bin >= kBins) break;
                bits += atLeast[bin] * std::uint64_t(cost[std::size_t(size)] - cost[std::size_t(size - 1)]);
            }
        }
        if (!progressive && !steady) {
            // Every block whose last coefficient is zero ends with an
            // end-of-block code. A coefficient in a bin is less than where the
            // next bin starts, so only bins from the one before the first that
            // starts at a nonzero magnitude may hold nonzero ones.
            const std::uint32_t* last = atLeast_[t].data() + 63 * kBins;
            const int bin = BinFrom(FirstMagnitude(1, divisors[63])) - 1;
            const std::uint64_t blocks = tableBlocks_[t];
            bits += (blocks - (bin <= 0 ? blocks : last[std::min(bin, kBins - 1)])) * std::uint64_t(lengths[0]);
        }
    }
    const std::uint64_t mcus = std::uint64_t(mcusWide_) * std::uint64_t(mcusHigh_);
    // The DC differences are no steadier than the picture, so only the plain
    // floor counts them as coded. The steady one takes what they must be at
    // least: two quantised values differ by their difference quantised, less
    // one (each is rounded by at most a half), and a progressive file's first
    // scan halves them, less one more; a little is given for the rounding of
    // the products. That grows with the quality, as a category's cost does.
    std::uint64_t steadyDcBits = 0;
    if (steady) {
        const std::uint64_t blocksInMcus = 6 * std::uint64_t(mcusWide_) * std::uint64_t(mcusHigh_);
        std::uint64_t realBlocks = 0;
        for (std::size_t t = 0; t < 2; ++t) {
            const float divisor = at.divisors[t][0];
            const std::array<int, 256>& lengths = at.dcLengths[t];
            std::array<int, 17> cost{};
            for (int size = 0; size < 17; ++size) cost[std::size_t(size)] = progressive ? 1 + size : lengths[std::size_t(std::min(size, 11))] + size;
            for (int size = 15; size >= 0; --size) cost[std::size_t(size)] = std::min(cost[std::size_t(size)], cost[std::size_t(size + 1)]);
            for (const float difference : dcDifferences_[t]) {
                float least = difference * divisor - 1.01f;
                if (progressive) least = least / 2 - 1.01f;
                steadyDcBits += std::uint64_t(cost[std::size_t(Category(least > 0 ? int(least) : 0))]);
            }
            realBlocks += dcDifferences_[t].size();
        }
        // Padding blocks code a difference of 0 at least as long as the shortest code.
        const std::array<int, 256>& dcLuma = at.dcLengths[0];
        steadyDcBits += (blocksInMcus - realBlocks) * std::uint64_t(progressive ? 1 : *std::min_element(dcLuma.begin(), dcLuma.begin() + 12));
        if (progressive) steadyDcBits += blocksInMcus;  // the refining scan's bit a block
    }
    std::array<Tally, 2> dcTally;
    if (!steady) {
        std::array<std::vector<std::int16_t>, 3> dc;
        for (std::size_t c = 0; c < 3; ++c) {
            const float divisor = at.divisors[std::size_t(components_[c].table)][0];
            const float* coefficients = components_[c].coefficients;
            dc[c].resize(components_[c].blocks());
            for (std::size_t b = 0; b < dc[c].size(); ++b)
                dc[c][b] = std::int16_t(std::clamp(SignedQuantised(coefficients[b * 64], divisor), -32768, 32767));
        }
        dcTally = tallyDc(dc, progressive).first;
    }
    if (progressive) {
        // A DC code of at least a bit a block in the first scan, and a bit a block in the refining one.
        bits += steady ? steadyDcBits : dcTally[0].extraBits + dcTally[1].extraBits + 2 * 6 * mcus;
        bytes += 2 * ScanHeaderBytes(3) + 8 * ScanHeaderBytes(1) + 10 * HuffmanTableBytes(1);
    } else {
        bytes = at.baselineHeaderBytes;
        const std::array<int, 256>& dcLuma = at.dcLengths[0];
        const std::array<int, 256>& dcChroma = at.dcLengths[1];
        bits += steady ? steadyDcBits : CodedBits(dcTally[0], dcLuma) + CodedBits(dcTally[1], dcChroma);
    }
    return bytes + ScanBytes(bits);
}

std::size_t JpegSizes::floorBytes(int quality, bool progressive) const { return floor(quality, progressive, false); }

std::size_t JpegSizes::steadyFloorBytes(int quality, bool progressive) const { return floor(quality, progressive, true); }

}  // namespace kadrix
