#pragma once

#include <string>

namespace kadrix {

class JpegCodec;
class PathCollator;
struct DialogMemory;
struct FolderList;
struct PictureState;
struct ViewState;
class Shell;

// Opens a picture file by its lower-cased extension and shows it. A GIF or PNG
// that cannot be read and an unknown extension get their own boxes here; JPEG and
// BMP failures are raised to the default error report. Nothing changes on failure.
// A JPEG file is read by the program's codec, which keeps its form for saving;
// the open dialog's file and the folder list follow the file opened.
void OpenImage(JpegCodec& codec, PictureState& picture, ViewState& view, DialogMemory& memory, FolderList& folder,
               const PathCollator& collator, Shell& shell, const std::string& path);

// "Kadrix - beach.jpg (1600x1200) 412 KB".
std::string FileTitle(const std::string& path, int width, int height, const std::string& sizeText);

}  // namespace kadrix
