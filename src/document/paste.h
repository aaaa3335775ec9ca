#pragma once

#include <string>

namespace kadrix {

struct PictureState;
struct ViewState;
class Shell;

// "Paste from clipboard": the clipboard's image becomes the picture, fitted to
// the window with fitToWindow (FitOnOpen).
void PasteFromClipboard(PictureState& picture, ViewState& view, Shell& shell, bool fitToWindow);

// "Kadrix - (800x600) Clipboard".
std::string ClipboardTitle(int width, int height);

}  // namespace kadrix
