#include "pixels/halve_avx2.h"

#include <immintrin.h>

#include <cstddef>

namespace kadrix {
namespace {

// Four output pixels of 2 x 2 blocks from eight source pixels of each row, as 16-bit
// channels: vertical sums, then each pair of neighbouring pixels added.
KADRIX_FAST_PIXEL_CODE inline __m256i HalveFour(__m256i top, __m256i bottom) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_add_epi16(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero));
    const __m256i high = _mm256_add_epi16(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero));
    const __m256i pairsLow = _mm256_add_epi16(low, _mm256_bsrli_epi128(low, 8));
    const __m256i pairsHigh = _mm256_add_epi16(high, _mm256_bsrli_epi128(high, 8));
    const __m256i sums = _mm256_unpacklo_epi64(pairsLow, pairsHigh);
    return _mm256_srli_epi16(_mm256_add_epi16(sums, _mm256_set1_epi16(2)), 2);
}

}  // namespace

// The compiler's own vectorising of the plain rows shuffles bytes more than this needs.
KADRIX_FAST_PIXEL_CODE std::int32_t HalveRowAvx2(Pixel* out, const Pixel* top, const Pixel* bottom,
                                                 std::int32_t width) {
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
    return i;
}

}  // namespace kadrix
