/*
 * Compares the scaled picture with the view area to decide which axes can pan, and pulls the
 * picture's offset back into bounds.
 */
#include "view/placement.h"

namespace kadrix {

void UpdateFitFlags(ViewState& view, ClientSize client) {
    view.FitsHorizontally = client.width >= view.ScaledWidth;
    view.FitsVertically = client.viewHeight() >= view.ScaledHeight;
}

void ClampImageOffset(ViewState& view, ClientSize client) {
    if (view.ImageLeft + view.ScaledWidth < client.width) {
        view.ImageLeft = client.width - view.ScaledWidth;
        view.PanBaseLeft = view.ImageLeft;
    }
    // View height 500, picture 800 tall at -400: the bottom would end at 400, so the offset
    // becomes -300. A 300 tall picture first gets 200, which the check against 0 below turns into
    // 0.
    if (view.ImageTop + view.ScaledHeight < client.viewHeight()) {
        view.ImageTop = client.viewHeight() - view.ScaledHeight;
        view.PanBaseTop = view.ImageTop;
    }
    if (view.ImageLeft > 0) {
        view.ImageLeft = 0;
        view.PanBaseLeft = 0;
    }
    if (view.ImageTop > 0) {
        view.ImageTop = 0;
        view.PanBaseTop = 0;
    }
}

}  // namespace kadrix
