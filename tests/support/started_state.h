#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "app/app.h"
#include "program/state.h"
#include "view/placement.h"
#include "view/target_size.h"
#include "support/fake_shell.h"
#include "support/test_decode_worker.h"
#include "support/test_encode_worker.h"

namespace kadrix {

// The program state and a fake shell as the main window leaves them once created
// and shown, without a settings file: the real start-up, then the resize of the
// first showing. That leaves the 240 x 320 target in the frame at the origin,
// scale 100, the view area measured from the client area, both folders at the
// program folder. Files are read through decodes and saves and the preview
// encode through encodes, each at once unless it is told to hold them.
struct StartedState {
    FakeShell shell;
    TestEncodeWorker encodes;
    TestDecodeWorker decodes;
    App app{shell, "/opt/kadrix/", &decodes};
    AppState& state = app.state();
    explicit StartedState(ClientSize client = {615, 446}) {
        app.encoder().useWorker(encodes);
        shell.client = client;
        app.Start({}, SettingsPlace{"", "/opt/kadrix/"});
        app.WindowResized();
    }
    // Reads the files held until the file last asked for is shown or reported.
    void waitForOpening() {
        decodes.finishAll();
        ASSERT_FALSE(app.stepping().waiting());
    }
    // A picture of w x h put in the source and shown unscaled, as after an open.
    void show(const Picture& picture) {
        state.picture.SourceBitmap = picture;
        state.picture.ShowSourceUnscaled();
        state.view.ScaledWidth = picture.width();
        state.view.ScaledHeight = picture.height();
        UpdateFitFlags(state.view, shell.client);
        ClampImageOffset(state.view, shell.client);
    }
};

// The menu entries that show a check mark, in component order.
inline std::vector<Component> CheckedItems(const AppState& s) {
    std::vector<Component> out;
    for (const ComponentInfo& c : kComponents)
        if (IsItemChecked(s.target, c.id)) out.push_back(c.id);
    return out;
}

}  // namespace kadrix
