#pragma once

namespace kadrix {

class App;

enum class Turn { Left, Right };

// Turns the picture itself a quarter turn and shows it at 100 per cent; the
// frame, target, title and folder list stay as they were.
void RotateImage(App& app, Turn turn);

}  // namespace kadrix
