#include "program/state.h"

namespace kadrix {

bool IsItemChecked(const AppState& state, Component item) {
    return IsSizeEntry(item) && ComponentNumber(item) == state.CheckedSizeItem;
}

}  // namespace kadrix
