#include "output/render_target.h"

#include <cstdlib>
#include <new>

#include "base/error.h"
#include "base/picture_limit.h"
#include "base/rounding.h"
#include "base/translation.h"
#include "formats/jpeg_library.h"
#include "pixels/averaging_resample.h"
#include "view/view_mapping.h"

namespace kadrix {
namespace {

// The picture is made to be encoded as JPEG: a side JPEG cannot hold is refused
// before gigabytes are allocated and filled for nothing, and a picture beyond
// what the program ever allocates is out of memory before it is tried.
void RequireTargetSize(std::int32_t targetWidth, std::int32_t targetHeight) {
    RequireJpegSides(targetWidth, targetHeight);
    if (!WithinPictureLimit(std::uint64_t(targetWidth), std::uint64_t(targetHeight))) throw std::bad_alloc();
}

}  // namespace

SourceRect TargetSourceRect(const ViewState& view) {
    // In 64 bits: the offsets of a real view are far from the 32-bit limits, and
    // an absurd one then gives an absurd rectangle, not a wrapped negative one.
    const std::int64_t left = ShownFromWindow(view.FrameLeft, view.ImageLeft);
    const std::int64_t top = ShownFromWindow(view.FrameTop, view.ImageTop);
    if (view.ScalePercent == 0)
        throw UserError(left == 0 ? Translated("Invalid floating point operation")
                                  : Translated("Floating point division by zero"));
    return {SourcePixels(left, view.ScalePercent), SourcePixels(top, view.ScalePercent),
            SourcePixels(view.FrameWidth, view.ScalePercent), SourcePixels(view.FrameHeight, view.ScalePercent)};
}

Picture RenderTarget(const Picture& source, const ViewState& view, std::int32_t targetWidth,
                     std::int32_t targetHeight) {
    // A size JPEG cannot hold is what is reported when the zoom is 0 as well.
    RequireTargetSize(targetWidth, targetHeight);
    return RenderSourceRect(source, TargetSourceRect(view), targetWidth, targetHeight);
}

Picture RenderSourceRect(const Picture& source, SourceRect rect, std::int32_t targetWidth,
                         std::int32_t targetHeight) {
    RequireTargetSize(targetWidth, targetHeight);
    Picture result(targetWidth, targetHeight, 0xFFFFFFFFu);
    result.format = PixelFormat{false, 24};
    AveragingResample(source, rect.x, rect.y, rect.w, rect.h, result);
    return result;
}

}  // namespace kadrix
