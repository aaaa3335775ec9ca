#include "program/state.h"

namespace kadrix {

bool IsItemChecked(const AppState& state, Component item) {
    if (IsSizeEntry(item)) {
        const auto checked = ComponentByNumber(state.CheckedSizeItem);
        return item == (checked && IsSizeEntry(*checked) ? *checked : Component::N240x320);
    }
    return state.ExtraCheckedItem == item;
}

}  // namespace kadrix
