#pragma once

#include <cstdint>

namespace kadrix {

// Formulas that mix whole numbers with fractions are evaluated in x87 extended
// precision (64-bit significand) and rounded once at the end, half to even.
using Extended = long double;

static_assert(sizeof(long double) >= 10, "the rounding rule needs x87 extended precision");

// Round to the nearest whole number, a half going to the even neighbour.
// Values outside the 32-bit range saturate.
std::int32_t RoundHalfEven(Extended value);

// Truncate toward zero, saturating like RoundHalfEven.
std::int32_t Truncate(Extended value);

// height / width, divided in extended precision and stored as a double.
double AspectRatioOf(std::int32_t height, std::int32_t width);

// Bytes as kilobytes of 1024, rounded half to even: what the program shows of a file's size.
std::int32_t RoundedKilobytes(std::uint64_t bytes);

// Round(size * 0.01 * percent), in this order of operations.
std::int32_t ScaleBy(std::int32_t size, std::int32_t percent);

// The frame's other side while sizing: Round(width * ratio) and Round(height / ratio).
std::int32_t HeightForWidth(std::int32_t width, double aspectRatio);
std::int32_t WidthForHeight(std::int32_t height, double aspectRatio);

}  // namespace kadrix
