#pragma once

#include <cstdint>

namespace kadrix {

class App;

// Rebuilds the display from the whole source at percent, unless the picture at
// that scale, placed at the client origin, would no longer reach the frame's
// right and bottom edges (and force is false): then the scale goes one step
// back up and only a repaint follows. The test needs sizes only, no pixels.
void ApplyScale(App& app, std::int32_t percent, bool force);

void ZoomIn(App& app);      // keypad plus, a wheel notch toward the user
void ZoomOut(App& app);     // keypad minus, a wheel notch away from the user
void AdjustSize(App& app);  // the whole picture into the view area
void TrueSize(App& app);    // 100 per cent

// Wheel rotation in units of 120 per notch: fractions add up between events.
// Returns the whole notches of this event, positive away from the user.
class WheelNotches {
public:
    std::int32_t add(std::int32_t delta);

private:
    std::int32_t remainder_ = 0;
};

}  // namespace kadrix
