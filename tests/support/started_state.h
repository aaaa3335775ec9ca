#pragma once

#include <vector>

#include "program/state.h"
#include "support/fake_shell.h"
#include "view/placement.h"
#include "view/target_size.h"

namespace kadrix {

// The program state and a fake shell as the main window leaves them once created
// and shown, without a settings file: the 240 x 320 target in the frame at the
// origin, scale 100, the view area measured from the client area, both folders
// at the program folder.
struct StartedState {
    FakeShell shell;
    AppState state;
    explicit StartedState(ClientSize client = {615, 446}) {
        shell.client = client;
        state.ProgramFolder = "/opt/kadrix/";
        state.OpenDir = state.SaveDir = state.LastSaveDir = state.ProgramFolder;
        state.view.ScaledWidth = client.width - 1;
        state.view.ScaledHeight = client.height - 20;
        ApplyTargetSize(state, shell);
        UpdateFitFlags(state.view, client);
        ClampImageOffset(state.view, client);
    }
    // A picture of w x h put in the source and shown unscaled, as after an open.
    void show(const Picture& picture) {
        state.SourceBitmap = picture;
        state.ShowSourceUnscaled();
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
        if (IsItemChecked(s, c.id)) out.push_back(c.id);
    return out;
}

}  // namespace kadrix
