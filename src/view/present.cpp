#include "view/present.h"

#include "program/shell.h"
#include "program/state.h"
#include "view/mouse.h"
#include "view/placement.h"

namespace kadrix {

void PresentNewImage(AppState& s, Shell& shell, const std::string& title) {
    ViewState& v = s.view;
    const Picture& shown = s.SourceBitmap;
    v.ScaledWidth = shown.width();
    v.ScaledHeight = shown.height();
    v.ScalePercent = 100;
    shell.setStatusText(1, "Scale " + std::to_string(v.ScalePercent) + "%");
    shell.setSettingsScaleField(std::to_string(v.ScalePercent));
    v.FrameLeft = 0;
    v.FrameTop = 0;
    shell.setCaption(title);
    UpdateFitFlags(v, shell.clientSize());
    shell.setCursor(v.FitsHorizontally && v.FitsVertically ? CursorShape::Arrow : CursorShape::SizeAll);
    shell.invalidate();
    v.ImageLeft = 0;
    v.ImageTop = 0;
    shell.repaintNow();
    SimulatePress(v);
}

}  // namespace kadrix
