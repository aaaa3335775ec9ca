#pragma once

#include <cstdint>

#include "program/shell.h"

namespace kadrix {

struct PictureState;
struct ViewState;
class StatusPanels;
class ViewPort;

// Rebuilds the display from the whole source at percent, unless the picture at
// that scale, placed at the client origin, would no longer reach the frame's
// right and bottom edges (and force is false): then the scale goes one step
// back up and only a repaint follows. The test needs sizes only, no pixels.
void ApplyScale(PictureState& picture, ViewState& view, ViewPort& port, std::int32_t percent, bool force);

// The view's scale in status panel 1: "Scale 95%" after a step, "Scale: 50%"
// once set.
void ShowScale(const ViewState& view, StatusPanels& status, ScaleWording wording);
// The view's scale as the Settings dialog's scale field shows it when it opens.
void ShowScaleInField(ViewState& view);

// Each shows the new scale in the status bar and in the Settings dialog's scale field.
// Keypad plus, a wheel notch toward the user:
void ZoomIn(PictureState& picture, ViewState& view, ViewPort& port, StatusPanels& status);
// Keypad minus, a wheel notch away from the user:
void ZoomOut(PictureState& picture, ViewState& view, ViewPort& port, StatusPanels& status);
// The whole picture into the view area:
void FitToWindow(PictureState& picture, ViewState& view, ViewPort& port, StatusPanels& status);
// 100 per cent:
void ShowTrueSize(PictureState& picture, ViewState& view, ViewPort& port, StatusPanels& status);

// Wheel rotation in units of 120 per notch: fractions add up between events.
// Returns the whole notches of this event, positive away from the user.
class WheelNotches {
public:
    std::int32_t add(std::int32_t delta);

private:
    std::int32_t remainder_ = 0;
};

}  // namespace kadrix
