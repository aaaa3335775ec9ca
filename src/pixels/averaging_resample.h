#pragma once

#include <cstdint>

#include "base/picture.h"
#include "pixels/cpu_features.h"

namespace kadrix {

// Fills destination (already sized W x H by the caller) from the rectangle x, y, w, h
// of source. Destination pixel (i, j) covers the source cell from x + i * w / W to
// x + (i + 1) * w / W across and from y + j * h / H to y + (j + 1) * h / H down; each
// channel becomes the mean of the source pixels the cell overlaps, weighted by the
// overlap area, rounded to nearest. Shrinking averages blocks, enlarging repeats each
// source pixel as a block of its own colour.
//
// Only the part of the rectangle inside source is read. A cell wholly outside keeps
// the destination pixel as it was (callers pre-fill it); a cell partly outside takes
// the mean of its part inside, so the picture's edge never blends with anything.
// w or h <= 0, or an empty source: destination unchanged.
//
// code chooses between the fast and the plain code; both give the same pixels.
void AveragingResample(const Picture& source, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                       Picture& destination, PixelCode code = PixelCode::Best);

// One window of that resample at width x height: destination (sized by the caller)
// receives the pixels from (left, top) of the whole result, exactly those the whole
// resample gives there. A window reaching beyond the result: destination unchanged.
void AveragingResamplePart(const Picture& source, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                           std::int32_t width, std::int32_t height, std::int32_t left, std::int32_t top,
                           Picture& destination, PixelCode code = PixelCode::Best);

}  // namespace kadrix
