#include "document/paste.h"

#include "base/error.h"
#include "base/translation.h"
#include "program/shell.h"
#include "program/state.h"
#include "view/present.h"

namespace kadrix {

std::string ClipboardTitle(int width, int height) {
    // TRANSLATORS: the window's title over a pasted picture of {1}x{2} pixels.
    return Filled(Translated("Kadrix - ({1}x{2}) Clipboard"), {std::to_string(width), std::to_string(height)});
}

void PasteFromClipboard(PictureState& s, ViewState& view, Shell& shell, bool fitToWindow) {
    if (!shell.clipboardHasImage()) return;
    std::optional<Picture> image = shell.clipboardImage();
    // The image went away between the menu opening and the command.
    if (!image) throw UserError(Translated("Unsupported clipboard format"));
    s.SourceBitmap = std::move(*image);
    s.SourceBitmap.transparentColor.reset();
    s.Origin.reset();
    s.ShowSourceUnscaled();
    PresentNewImage(s, view, shell, shell, shell, ClipboardTitle(s.SourceBitmap.width(), s.SourceBitmap.height()),
                    fitToWindow);
}

}  // namespace kadrix
