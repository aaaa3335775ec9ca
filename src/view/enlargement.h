#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kadrix {

struct PictureState;
struct TargetSize;
struct ViewState;

// How many times a save would enlarge the picture's pixels, in hundredths: the
// target's width over the frame's width in picture pixels (as the save maps the
// frame back to them), rounded half to even; 160 for 1.60. Nothing while the
// frame covers at least as many picture pixels as the target has, and with no
// picture open. A frame narrower than one picture pixel counts as one.
std::optional<std::int32_t> EnlargementHundredths(const PictureState& picture, const ViewState& view,
                                                  const TargetSize& target);

// "Enlarged 1.60x" for 160 hundredths; empty for nothing.
std::string EnlargementText(std::optional<std::int32_t> hundredths);

}  // namespace kadrix
