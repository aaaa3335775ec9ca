/*
 * Converts lengths between source and shown pixels, one function each way, each rounding its
 * result to a whole number.
 */
#include "view/view_mapping.h"

#include "base/rounding.h"

namespace kadrix {

std::int32_t ShownPixels(std::int32_t sourcePixels, std::int32_t percent) { return ScaleBy(sourcePixels, percent); }

std::int32_t SourcePixels(std::int64_t shownPixels, std::int32_t percent) {
    return RoundHalfEven(Extended(shownPixels) / Extended(percent) * Extended(100));
}

}  // namespace kadrix
