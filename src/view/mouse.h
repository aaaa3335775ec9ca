#pragma once

#include <cstdint>
#include <optional>

#include "base/cursor_shape.h"
#include "program/view_state.h"

namespace kadrix {

// The mouse buttons and modifier keys held during a move.
struct ShiftState {
    bool left = false, right = false, middle = false;
    bool shift = false, ctrl = false, alt = false;
    // A drag acts only while exactly the left button is held, nothing else.
    bool onlyLeftButton() const { return left && !right && !middle && !shift && !ctrl && !alt; }
};

// What lies under a point of the client area; the comparisons are strict. The
// handles reach into the frame, so a point can be inside it and on a handle.
struct FrameHit {
    bool inside = false;
    bool widthHandle = false;   // the handle in the middle of the right edge
    bool heightHandle = false;  // the handle in the middle of the bottom edge

    // What a pointer there works, by the one precedence that press, pointer shape
    // and drag share: the width handle, the height handle, the frame, the picture.
    enum class Target { WidthHandle, HeightHandle, Frame, Outside };
    Target target() const {
        if (widthHandle) return Target::WidthHandle;
        if (heightHandle) return Target::HeightHandle;
        return inside ? Target::Frame : Target::Outside;
    }
};
FrameHit HitTest(const ViewState& v, std::int32_t x, std::int32_t y);

// A button press of any button: sets the anchors and the drag modes it hits;
// a drag then works the first of them in the hit's precedence.
void MouseDown(ViewState& v, std::int32_t x, std::int32_t y);
// A release of any button ends every drag.
void MouseUp(ViewState& v);

struct MoveOutcome {
    CursorShape cursor = CursorShape::Arrow;
    int repaints = 0;  // the window is repainted this many times, at once
    // Set when the step moved or sized the frame and nothing else: the repaint
    // needs to cover only these client pixels, where the frame was and is.
    std::optional<ClientRect> changed;
};

// A pointer move: the pointer shape, then at most one drag step (width handle,
// height handle, frame move or pan, in that precedence). A pan changes the whole
// view; a frame step only the frame's old and new pixels, cut to the client area.
MoveOutcome MouseMove(ViewState& v, ClientSize client, ShiftState shift, std::int32_t x, std::int32_t y);

// The press that follows a new picture: a left press at the client origin.
void SimulatePress(ViewState& v);

}  // namespace kadrix
