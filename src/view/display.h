#pragma once

#include <cstdint>

#include "program/view_state.h"

namespace kadrix {

struct PictureState;
struct ViewState;

// Extra display pixels kept on each side of the part the view area shows, so
// that a pan of up to this much needs no new pixels.
constexpr std::int32_t kDisplayMargin = 256;

// Makes the display hold what a view area of areaWidth x areaHeight shows with
// the placement v. At one source pixel per display pixel that is the source
// itself. Otherwise it is a window of the whole source scaled to v's size,
// built anew only when the one held is of another scale or does not cover the
// shown part; it spans that part plus kDisplayMargin on each side, so memory
// follows the view, not the picture. The new window is made before the old one
// is given up: a failure leaves the display as it was.
void UpdateDisplay(PictureState& picture, const ViewState& v, std::int32_t areaWidth, std::int32_t areaHeight);

// The same for the client's view area after a command moved the picture or
// grew the view (a pan, a resize). Should the new pixels not fit in memory, the
// display stays as it is: what it holds is painted and the rest left bare.
void UpdateDisplayIfPossible(PictureState& picture, const ViewState& v, ClientSize client);

}  // namespace kadrix
