/*
 * Builds window titles and puts a newly loaded picture on screen at its own size. Pasting moves
 * the clipboard's image into SourceBitmap, calls ShowSourceUnscaled and then PresentNewImage,
 * which takes its sizes from Displayed(), so the picture must be in place before that call.
 */
#include "document/present.h"

#include "app/app.h"
#include "base/error.h"
#include "base/paths.h"
#include "view/mouse.h"

namespace kadrix {

std::string FileTitle(const std::string& path, int width, int height, const std::string& sizeText) {
    return "Kadrix - " + FileNamePart(path) + " (" + std::to_string(width) + "x" + std::to_string(height) + ") " +
           sizeText;
}

std::string ClipboardTitle(int width, int height) {
    return "Kadrix - (" + std::to_string(width) + "x" + std::to_string(height) + ") Clipboard";
}

void PresentNewImage(App& app, const std::string& title) {
    AppState& s = app.state();
    Shell& shell = app.shell();
    ViewState& v = s.view;
    const Picture& shown = s.Displayed();
    v.ScaledWidth = shown.width();
    v.ScaledHeight = shown.height();
    v.ScalePercent = 100;
    shell.setStatusText(1, "Scale " + std::to_string(v.ScalePercent) + "%");
    shell.setSettingsScaleField(std::to_string(v.ScalePercent));
    v.FrameLeft = 0;
    v.FrameTop = 0;
    shell.setCaption(title);
    // Must run before the cursor is chosen, which reads both flags: with only one set, the pointer
    // is still SizeAll.
    UpdateFitFlags(v, shell.clientSize());
    shell.setCursor(v.FitsHorizontally && v.FitsVertically ? CursorShape::Arrow : CursorShape::SizeAll);
    shell.invalidate();
    v.ImageLeft = 0;
    v.ImageTop = 0;
    shell.repaintNow();
    SimulatePress(v);
}

void PasteFromClipboard(App& app) {
    Shell& shell = app.shell();
    if (!shell.clipboardHasImage()) return;
    std::optional<Picture> image = shell.clipboardImage();
    // The image went away between the menu opening and the command.
    if (!image) throw UserError("Unsupported clipboard format");
    AppState& s = app.state();
    // First write to the state: a paste that returned or threw above leaves the current picture as
    // it was.
    s.SourceBitmap = std::move(*image);
    s.SourceBitmap.transparentColor.reset();
    s.ShowSourceUnscaled();
    PresentNewImage(app, ClipboardTitle(s.SourceBitmap.width(), s.SourceBitmap.height()));
}

}  // namespace kadrix
