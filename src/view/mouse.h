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

// Where a point lies relative to the frame; the comparisons are strict.
bool InsideFrame(const ViewState& v, std::int32_t x, std::int32_t y);
bool OnWidthHandle(const ViewState& v, std::int32_t x, std::int32_t y);
bool OnHeightHandle(const ViewState& v, std::int32_t x, std::int32_t y);

// A button press of any button: sets the anchors and the drag modes it hits.
void FormMouseDown(ViewState& v, std::int32_t x, std::int32_t y);
// A release of any button ends every drag.
void FormMouseUp(ViewState& v);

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
MoveOutcome FormMouseMove(ViewState& v, ClientSize client, ShiftState shift, std::int32_t x, std::int32_t y);

// The press that follows a new picture: a left press at the client origin.
void SimulatePress(ViewState& v);

}  // namespace kadrix
