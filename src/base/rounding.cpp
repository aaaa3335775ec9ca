/*
 * Does size arithmetic in long double and brings the whole-number results back to 32 bits through
 * Saturate, rounding only at that last step. AspectRatioOf yields the height-to-width ratio that
 * HeightForWidth multiplies by and WidthForHeight divides by.
 */
#include "base/rounding.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace kadrix {

static_assert(LDBL_MANT_DIG == 64, "long double must have a 64-bit significand");

namespace {

std::int32_t Saturate(Extended value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    if (value >= Extended(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    if (value <= Extended(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t RoundHalfEven(Extended value) {
    // nearbyintl rounds in the current mode, which the program never changes from
    // round-to-nearest-even.
    return Saturate(std::nearbyintl(value));
}

std::int32_t Truncate(Extended value) { return Saturate(std::truncl(value)); }

double AspectRatioOf(std::int32_t height, std::int32_t width) {
    return static_cast<double>(Extended(height) / Extended(width));
}

std::int32_t ScaleBy(std::int32_t size, std::int32_t percent) {
    // 0.01 has no exact binary form, so another order of operations could tip a result across a
    // half.
    const Extended hundredth = 0.01L;
    return RoundHalfEven((Extended(size) * hundredth) * Extended(percent));
}

std::int32_t HeightForWidth(std::int32_t width, double aspectRatio) {
    return RoundHalfEven(Extended(width) * Extended(aspectRatio));
}

std::int32_t WidthForHeight(std::int32_t height, double aspectRatio) {
    return RoundHalfEven(Extended(height) / Extended(aspectRatio));
}

// 1536 bytes are 1.5 and give 2; 2560 are 2.5 and also give 2.
std::int32_t RoundedKilobytes(std::uint64_t bytes) { return RoundHalfEven(Extended(bytes) / 1024); }

}  // namespace kadrix
