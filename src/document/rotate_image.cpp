#include "document/rotate_image.h"

#include <utility>

#include "pixels/rotation.h"
#include "program/shell.h"
#include "program/state.h"
#include "view/placement.h"

namespace kadrix {

void RotateImage(AppState& s, Shell& shell, Turn turn) {
    if (s.SourceBitmap.empty()) return;
    {
        BusyCursor busy(shell);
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
    ViewState& v = s.view;
    v.ScaledWidth = s.SourceBitmap.width();
    v.ScaledHeight = s.SourceBitmap.height();
    const ClientSize client = shell.clientSize();
    UpdateFitFlags(v, client);
    ClampImageOffset(v, client);
    shell.repaintNow();
    v.ScalePercent = 100;
    shell.setStatusText(1, "Scale: 100%");
    shell.setSettingsScaleField("100");
}

}  // namespace kadrix
