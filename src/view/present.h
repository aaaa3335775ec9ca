#pragma once

#include <string>

namespace kadrix {

struct PictureState;
struct ViewState;
class MainWindowFrame;
class StatusPanels;
class ViewPort;

// What the view says while it shows no picture: how to open one. Empty once
// there is a picture.
std::string EmptyViewHint(const PictureState& picture);

// Shows the picture that was just put into SourceBitmap unscaled: scale 100,
// frame and picture at the client origin, the title, the pointer, a repaint and
// the press that anchors a pan at the origin. With fitToWindow (the setting
// FitOnOpen), it is then shown as "Adjust size" shows it.
void PresentNewImage(PictureState& picture, ViewState& view, ViewPort& port, StatusPanels& status,
                     MainWindowFrame& window, const std::string& title, bool fitToWindow);

}  // namespace kadrix
