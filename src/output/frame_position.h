#pragma once

#include <cstdint>
#include <string>

#include "program/frame_place.h"

namespace kadrix {

struct PictureState;
struct ViewState;
class Dialogs;
class StatusPanels;
class ViewPort;

// Where the frame lies on the picture, as saving maps it.
FramePlace CurrentFramePlace(const ViewState& view);

// The height, in picture pixels, of a frame of that width.
std::int32_t FrameHeightFor(const ViewState& view, std::int32_t width);

// "Frame position...": the dialog starting from the frame's place; nothing
// without a picture.
void ShowFramePosition(PictureState& picture, ViewState& view, ViewPort& port, StatusPanels& status,
                       Dialogs& dialogs);

// OK of the dialog: a place that leaves the frame on the picture is taken as a
// drag of the frame and its width handle to that place would take it, the view
// panned to show it; any other is refused with a box naming the allowed range.
// True when the dialog closes.
bool FramePositionOk(PictureState& picture, ViewState& view, ViewPort& port, StatusPanels& status,
                     Dialogs& dialogs, const FramePlace& place);

}  // namespace kadrix
