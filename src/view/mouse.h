#pragma once

#include <cstdint>
#include <optional>

#include "base/cursor_shape.h"
#include "program/view_state.h"

namespace kadrix {

// The mouse buttons and modifier keys held during a move.
struct ButtonsAndKeys {
    bool left = false, right = false, middle = false;
    bool shift = false, ctrl = false, alt = false;
    // A drag acts only while exactly the left button is held, nothing else.
    bool onlyLeftButton() const { return left && !right && !middle && !shift && !ctrl && !alt; }
};

// What a press at a point of the client area would drag: the handles (in the
// middle of the right and the bottom edge) reach into the frame and win over it;
// the comparisons are strict.
DragTarget DragTargetAt(const ViewState& v, std::int32_t x, std::int32_t y);

// The pointer over a drag target: a pan shows the arrow where there is nothing
// to pan.
CursorShape PointerShape(const ViewState& v, DragTarget target);

// A button press of any button: anchors a pan there and stores what it drags.
void MouseDown(ViewState& v, std::int32_t x, std::int32_t y);
// A release of any button ends the drag: a later one pans.
void MouseUp(ViewState& v);

struct MoveOutcome {
    CursorShape cursor = CursorShape::Arrow;
    int repaintCount = 0;  // the window is repainted this many times, at once
    // Set when the step moved or sized the frame and nothing else: the repaint
    // needs to cover only these client pixels, where the frame was and is.
    std::optional<ClientRect> changed;
};

// A pointer move: the pointer shape of what lies under it, then, with the left
// button alone, one step of the drag the press chose. A pan changes the whole
// view; a frame step only the frame's old and new pixels, cut to the client area.
MoveOutcome MouseMove(ViewState& v, ClientSize client, ButtonsAndKeys held, std::int32_t x, std::int32_t y);

// The press that follows a new picture: a left press at the client origin.
void SimulatePress(ViewState& v);

}  // namespace kadrix
