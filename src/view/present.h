#pragma once

#include <string>

namespace kadrix {

struct AppState;
class Shell;

// Shows the picture that was just put into SourceBitmap unscaled: scale 100,
// frame and picture at the client origin, the title, the pointer, a repaint and
// the press that anchors a pan at the origin.
void PresentNewImage(AppState& state, Shell& shell, const std::string& title);

}  // namespace kadrix
