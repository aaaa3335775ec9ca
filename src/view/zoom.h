#pragma once

#include <cstdint>

namespace kadrix {

struct AppState;
class Shell;

// Rebuilds the display from the whole source at percent, unless the picture at
// that scale, placed at the client origin, would no longer reach the frame's
// right and bottom edges (and force is false): then the scale goes one step
// back up and only a repaint follows. The test needs sizes only, no pixels.
void ApplyScale(AppState& state, Shell& shell, std::int32_t percent, bool force);

void ZoomIn(AppState& state, Shell& shell);      // keypad plus, a wheel notch toward the user
void ZoomOut(AppState& state, Shell& shell);     // keypad minus, a wheel notch away from the user
void AdjustSize(AppState& state, Shell& shell);  // the whole picture into the view area
void TrueSize(AppState& state, Shell& shell);    // 100 per cent

// Wheel rotation in units of 120 per notch: fractions add up between events.
// Returns the whole notches of this event, positive away from the user.
class WheelNotches {
public:
    std::int32_t add(std::int32_t delta);

private:
    std::int32_t remainder_ = 0;
};

}  // namespace kadrix
