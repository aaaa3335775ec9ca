#pragma once

#include <cstdint>

#include "base/picture.h"
#include "program/view_state.h"

namespace kadrix {

// A rectangle of source pixels: left x, top y, width w, height h.
struct SourceRect {
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const SourceRect&, const SourceRect&) = default;
};

// The frame mapped back to source pixels: each value is
// Round(numerator / ScalePercent * 100) in extended precision, dividing first, with
// the numerators |ImageLeft| + FrameLeft, |ImageTop| + FrameTop, FrameWidth and
// FrameHeight. ScalePercent 0 throws UserError "Floating point division by zero", or
// "Invalid floating point operation" when the numerator of x is 0 as well (0 / 0).
SourceRect TargetSourceRect(const ViewState& view);

// The picture that is saved and previewed: targetWidth x targetHeight, white, then
// the source rectangle under the frame averaged into it. True colour, 24 bits, no
// transparent colour. Before anything is allocated, a side beyond JPEG's 65500
// throws UserError "JPEG error #41", and a picture beyond the pixel limit
// std::bad_alloc.
Picture RenderTarget(const Picture& source, const ViewState& view, std::int32_t targetWidth,
                     std::int32_t targetHeight);

// The same for a rectangle of source pixels given directly: the one place that
// makes the saved picture, for the window's frame and for the batch command's.
// The same refusals before anything is allocated.
Picture RenderSourceRect(const Picture& source, SourceRect rect, std::int32_t targetWidth,
                         std::int32_t targetHeight);

}  // namespace kadrix
