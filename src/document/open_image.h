#pragma once

#include <exception>
#include <optional>
#include <string>

#include "formats/picture_file.h"

namespace kadrix {

class PathCollator;
struct DialogMemory;
struct FolderList;
struct PictureState;
struct ViewState;
class Shell;

// A file read for opening: the picture and the size its title names, or how
// reading failed. Made on any thread; shown on the user-interface thread.
struct OpenedFile {
    std::string path;
    // The format the file was read as, or would have been: a failure's box goes
    // by it. For a file that could not be read it is the extension's.
    std::optional<ImageFormat> format;
    PictureFile file;
    std::string sizeText;        // "412 KB", read after the picture
    std::exception_ptr failure;  // null when the file was read
};

// Reads the file at path, never throwing: a failure is kept in the result.
// ReadStopped is kept like any other failure; the caller drops such a result.
OpenedFile ReadForOpening(const std::string& path, const ReadOptions& options);

// Shows a file read by ReadForOpening. A file of no known format and a GIF,
// PNG, HEIF or WebP file that could not be read get their own boxes here; JPEG
// and BMP failures are raised to the default error report. A broken file is
// told by the format its bytes showed, whatever its name. Nothing changes on failure.
// A JPEG file leaves its form (progressive or not) in savesProgressive; the
// open dialog's file and the folder list follow the file opened. With
// fitToWindow (FitOnOpen) the picture is fitted to the window.
void ShowOpenedFile(bool& savesProgressive, PictureState& picture, ViewState& view, DialogMemory& memory,
                    FolderList& folder, const PathCollator& collator, Shell& shell, OpenedFile&& opened,
                    bool fitToWindow);

// "Kadrix - beach.jpg (1600x1200) 412 KB".
std::string FileTitle(const std::string& path, int width, int height, const std::string& sizeText);

}  // namespace kadrix
