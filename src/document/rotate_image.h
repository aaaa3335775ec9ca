#pragma once

#include "base/picture.h"

namespace kadrix {

struct PictureState;
struct ViewState;
class StatusPanels;
class ViewPort;

enum class Turn { Left, Right };

// The picture turned a quarter turn, as a picture of its own.
Picture Turned(const Picture& picture, Turn turn);

// Turns the picture itself a quarter turn and shows it at 100 per cent; the
// frame, target, title and folder list stay as they were.
void RotateImage(PictureState& picture, ViewState& view, ViewPort& port, StatusPanels& status, Turn turn);

}  // namespace kadrix
