#include "view/enlargement.h"

#include <algorithm>

#include "base/rounding.h"
#include "base/translation.h"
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
    const std::string factor = std::to_string(*hundredths / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
    // TRANSLATORS: in the status bar while the frame is smaller than the target
    // size; {1} is the factor, such as 1.25.
    return Filled(Translated("Enlarged {1}x"), {factor});
}

}  // namespace kadrix
