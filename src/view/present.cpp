/*
 * Supplies the hint for an empty view and resets the view state for a new picture: scale first,
 * then the frame, fit flags, pointer and offset, then a repaint and a simulated press. Fitting to
 * the window, when asked for, starts from that finished state.
 */
#include "view/present.h"

#include "base/translation.h"
#include "program/shell.h"
#include "program/state.h"
#include "view/mouse.h"
#include "view/placement.h"
#include "view/zoom.h"

namespace kadrix {

std::string EmptyViewHint(const PictureState& picture) {
    return picture.SourceBitmap.empty() ? Translated("Open a picture: File > Open, drop one here, or paste") : "";
}

void PresentNewImage(PictureState& picture, ViewState& v, ViewPort& port, StatusPanels& status,
                     MainWindowFrame& window, const std::string& title, bool fitToWindow) {
    const Picture& shown = picture.SourceBitmap;
    v.ScaledWidth = shown.width();
    v.ScaledHeight = shown.height();
    v.ScalePercent = 100;
    ShowScale(v, status, ScaleWording::Stepped);
    ShowScaleInField(v);
    v.FrameLeft = 0;
    v.FrameTop = 0;
    window.setCaption(title);
    UpdateFitFlags(v, port.clientSize());
    // PointerShape reads the fit flags for a pan, so they have to be updated first.
    port.setCursor(PointerShape(v, DragTarget::Pan));
    port.invalidate();
    v.ImageLeft = 0;
    v.ImageTop = 0;
    port.repaintNow();
    // The press copies ImageLeft and ImageTop into the pan base, so it must follow their reset to
    // 0.
    SimulatePress(v);
    if (fitToWindow) FitToWindow(picture, v, port, status);
}

}  // namespace kadrix
