#pragma once

#include <string>

namespace kadrix {

struct PictureState;
struct ViewState;
class MainWindowFrame;
class StatusPanels;
class ViewPort;

// Shows the picture that was just put into SourceBitmap unscaled: scale 100,
// frame and picture at the client origin, the title, the pointer, a repaint and
// the press that anchors a pan at the origin.
void PresentNewImage(const PictureState& picture, ViewState& view, ViewPort& port, StatusPanels& status,
                     MainWindowFrame& window, const std::string& title);

}  // namespace kadrix
