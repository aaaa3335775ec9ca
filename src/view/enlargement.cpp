#include "view/enlargement.h"

#include <algorithm>

#include "base/rounding.h"
#include "program/state.h"
#include "view/view_mapping.h"

namespace kadrix {

std::optional<std::int32_t> EnlargementHundredths(const PictureState& picture, const ViewState& view,
                                                  const TargetSize& target) {
    if (picture.SourceBitmap.empty() || view.ScalePercent <= 0) return std::nullopt;
    const std::int32_t frameWidth = std::max(SourcePixels(view.FrameWidth, view.ScalePercent), 1);
    if (frameWidth >= target.Width) return std::nullopt;
    return RoundHalfEven(Extended(target.Width) / Extended(frameWidth) * Extended(100));
}

std::string EnlargementText(std::optional<std::int32_t> hundredths) {
    if (!hundredths) return {};
    const std::string cents = std::to_string(*hundredths % 100);
    return "Enlarged " + std::to_string(*hundredths / 100) + "." + (cents.size() < 2 ? "0" : "") + cents + "x";
}

}  // namespace kadrix
