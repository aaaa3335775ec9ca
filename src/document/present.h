#pragma once

#include <string>

namespace kadrix {

class App;

// Shows the picture that was just put into SourceBitmap unscaled: scale 100,
// frame and picture at the client origin, the title, the pointer, a repaint and
// the press that anchors a pan at the origin.
void PresentNewImage(App& app, const std::string& title);

// "Paste from clipboard": the clipboard's image becomes the picture.
void PasteFromClipboard(App& app);

// "Kadrix - beach.jpg (1600x1200) 412 KB" and "Kadrix - (800x600) Clipboard".
std::string FileTitle(const std::string& path, int width, int height, const std::string& sizeText);
std::string ClipboardTitle(int width, int height);

}  // namespace kadrix
