#include "document/rotate_image.h"

#include <utility>

#include "pixels/rotation.h"
#include "program/shell.h"
#include "program/state.h"
#include "view/placement.h"
#include "view/zoom.h"

namespace kadrix {

Picture Turned(const Picture& picture, Turn turn) {
    Picture turned;
    if (turn == Turn::Left)
        RotateLeft(picture, turned);
    else
        RotateRight(picture, turned);
    turned.transparentColor.reset();
    turned.format = PixelFormat{false, 24};
    return turned;
}

void RotateImage(PictureState& s, ViewState& v, ViewPort& port, StatusPanels& status, Turn turn) {
    if (s.SourceBitmap.empty()) return;
    {
        BusyCursor busy(port);
        // Into a picture of its own first: if it cannot be made, nothing has
        // changed. The old source goes as the turned one takes its place.
        s.SourceBitmap = Turned(s.SourceBitmap, turn);
        s.ShowSourceUnscaled();
        if (s.Origin) s.Origin->quarterTurnsRight = (s.Origin->quarterTurnsRight + (turn == Turn::Right ? 1 : 3)) % 4;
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
