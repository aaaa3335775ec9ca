#pragma once

#include <string>

namespace kadrix {

struct AppState;
class Shell;

// Opens a picture file by its lower-cased extension and shows it. A GIF or PNG
// that cannot be read and an unknown extension get their own boxes here; JPEG and
// BMP failures are raised to the default error report. Nothing changes on failure.
// It reads with the program's codec and changes the picture, the view, the open
// dialog's file and the folder list: nearly the whole state.
void OpenImage(AppState& state, Shell& shell, const std::string& path);

// "Kadrix - beach.jpg (1600x1200) 412 KB".
std::string FileTitle(const std::string& path, int width, int height, const std::string& sizeText);

}  // namespace kadrix
