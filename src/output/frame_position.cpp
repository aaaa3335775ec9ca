/*
 * Places the frame by numbers in picture pixels and turns them into the scaled window coordinates
 * that ViewState keeps. ShowFramePosition opens the dialog with the current place and two
 * callbacks, one giving the height for a typed width, the other passing the typed place to
 * FramePositionOk. That function checks the place in picture pixels and leaves the view untouched
 * on refusal; otherwise it scales, pans and stores the frame. The height is not typed: it follows
 * from the width and the aspect ratio.
 */
#include "output/frame_position.h"

#include <algorithm>

#include "base/rounding.h"
#include "base/translation.h"
#include "output/render_target.h"
#include "program/shell.h"
#include "program/state.h"
#include "view/display.h"
#include "view/placement.h"
#include "view/view_mapping.h"

namespace kadrix {
namespace {

// pattern: "<field> must be from {1} to {2}."
std::string Range(const char* pattern, std::int64_t low, std::int64_t high) {
    return Filled(Translated(pattern), {std::to_string(low), std::to_string(high)});
}

}  // namespace

FramePlace CurrentFramePlace(const ViewState& view) {
    const SourceRect rect = TargetSourceRect(view);
    return {rect.x, rect.y, rect.w};
}

std::int32_t FrameHeightFor(const ViewState& view, std::int32_t width) {
    return HeightForWidth(width, view.AspectRatio);
}

void ShowFramePosition(PictureState& picture, ViewState& view, ViewPort& port, StatusPanels& status,
                       Dialogs& dialogs) {
    if (picture.SourceBitmap.empty()) return;
    dialogs.runFramePositionDialog(
        CurrentFramePlace(view), [&view](std::int32_t width) { return FrameHeightFor(view, width); },
        [&](const FramePlace& place) { return FramePositionOk(picture, view, port, status, dialogs, place); });
}

bool FramePositionOk(PictureState& picture, ViewState& v, ViewPort& port, StatusPanels& status,
                     Dialogs& dialogs, const FramePlace& place) {
    // On a 400 x 300 picture with a frame four thirds as high as wide, widest falls from 400 to
    // 225, whose height is 300.
    const std::int64_t pictureWidth = picture.SourceBitmap.width(), pictureHeight = picture.SourceBitmap.height();
    // The widest frame whose height still fits on the picture.
    std::int64_t widest = pictureWidth;
    while (widest > 1 && FrameHeightFor(v, std::int32_t(widest)) > pictureHeight) --widest;
    std::string refusal;
    if (place.width < 1 || place.width > widest || FrameHeightFor(v, place.width) < 1) {
        refusal = Range(Translatable("Width must be from {1} to {2}."), 1, widest);
    } else {
        // The width has passed by now, so the upper bound for left cannot be negative: a frame 225
        // wide on a picture 400 wide may start at 0 to 175.
        const std::int64_t height = FrameHeightFor(v, place.width);
        if (place.left < 0 || place.left > pictureWidth - place.width)
            refusal = Range(Translatable("Left must be from {1} to {2}."), 0, pictureWidth - place.width);
        else if (place.top < 0 || place.top > pictureHeight - height)
            refusal = Range(Translatable("Top must be from {1} to {2}."), 0, pictureHeight - height);
    }
    if (!refusal.empty()) {
        dialogs.messageBox(refusal, Translated("Frame position"), BoxIcon::Information, BoxButtons::Ok,
                           BoxOwner::ActiveDialog);
        return false;
    }

    // In pixels of the picture as shown (scaled as the picture is), where the
    // frame lives: its size as the width handle makes it, kept on the picture.
    const std::int32_t width = std::clamp(ShownPixels(place.width, v.ScalePercent), 1, std::max(v.ScaledWidth, 1));
    // Derived from the scaled width, not by scaling the checked height, so that the frame keeps
    // its aspect ratio.
    const std::int32_t height = std::max(FrameHeightFor(v, width), 1);
    const std::int32_t left = std::clamp(ShownPixels(place.left, v.ScalePercent), 0, std::max(v.ScaledWidth - width, 0));
    const std::int32_t top = std::clamp(ShownPixels(place.top, v.ScalePercent), 0, std::max(v.ScaledHeight - height, 0));
    // The picture is panned so that the frame shows, where it fits in the view.
    const ClientSize client = port.clientSize();
    // Leaves the offset alone when the frame already shows. With at 600, size 200, area 500 and
    // offset 0 it gives -300, which puts the frame's far edge at the view's edge. For a frame
    // larger than the area the outer max wins and its near edge lands at 0.
    const auto pan = [](std::int32_t offset, std::int32_t at, std::int32_t size, std::int32_t area) {
        return std::max(-at, std::min(offset, area - size - at));
    };
    v.ImageLeft = pan(v.ImageLeft, left, width, client.width);
    v.ImageTop = pan(v.ImageTop, top, height, client.viewHeight());
    v.PanBaseLeft = v.ImageLeft;
    v.PanBaseTop = v.ImageTop;
    ClampImageOffset(v, client);
    v.FrameWidth = width;
    v.FrameHeight = height;
    // Worked out after ClampImageOffset, because window coordinates depend on the final offset; an
    // earlier value could put the frame over another part of the picture.
    v.FrameLeft = WindowFromShown(left, v.ImageLeft);
    v.FrameTop = WindowFromShown(top, v.ImageTop);
    UpdateDisplayIfPossible(picture, v, client);
    port.repaintNow();
    status.setStatusText(StatusPanel::FramePosition, FramePositionText(v.FrameLeft, v.FrameTop));
    return true;
}

}  // namespace kadrix
