#include "document/rotate_image.h"

#include <utility>

#include "pixels/rotation.h"
#include "program/shell.h"
#include "program/state.h"
#include "view/placement.h"
#include "view/zoom.h"

namespace kadrix {

void RotateImage(PictureState& s, ViewState& v, ViewPort& port, StatusPanels& status, Turn turn) {
    if (s.SourceBitmap.empty()) return;
    {
        BusyCursor busy(port);
        // Into a picture of its own first: if it cannot be made, nothing has
        // changed. The old source goes as the turned one takes its place.
        Picture turned;
        if (turn == Turn::Left)
            RotateLeft(s.SourceBitmap, turned);
        else
            RotateRight(s.SourceBitmap, turned);
        s.SourceBitmap = std::move(turned);
        s.SourceBitmap.transparentColor.reset();
        s.SourceBitmap.format = PixelFormat{false, 24};
        s.ShowSourceUnscaled();
    }
    v.ScaledWidth = s.SourceBitmap.width();
    v.ScaledHeight = s.SourceBitmap.height();
    const ClientSize client = port.clientSize();
    UpdateFitFlags(v, client);
    ClampImageOffset(v, client);
    port.repaintNow();
    v.ScalePercent = 100;
    ShowScale(v, status, ScaleWording::Set);
    ShowScaleInField(v);
}

}  // namespace kadrix
