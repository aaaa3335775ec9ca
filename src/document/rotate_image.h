#pragma once

namespace kadrix {

struct AppState;
class Shell;

enum class Turn { Left, Right };

// Turns the picture itself a quarter turn and shows it at 100 per cent; the
// frame, target, title and folder list stay as they were.
void RotateImage(AppState& state, Shell& shell, Turn turn);

}  // namespace kadrix
