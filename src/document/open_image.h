#pragma once

#include <string>

namespace kadrix {

class App;

// Opens a picture file by its lower-cased extension and shows it. A GIF or PNG
// that cannot be read and an unknown extension get their own boxes here; JPEG and
// BMP failures are raised to the default error report. Nothing changes on failure.
void OpenImage(App& app, const std::string& path);

}  // namespace kadrix
