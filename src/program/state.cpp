/*
 * Derives the Size menu's check mark from the stored number.
 */
#include "program/state.h"

namespace kadrix {

bool IsItemChecked(const TargetSize& target, Component item) {
    // IsSizeEntry keeps a stray number from checking other entries.
    return IsSizeEntry(item) && ComponentNumber(item) == target.CheckedSizeItem;
}

}  // namespace kadrix
