#pragma once

#include "program/view_state.h"

namespace kadrix {

// A picture exactly as large as the view area counts as fitting.
void UpdateFitFlags(ViewState& view, ClientSize client);

// Keeps the picture's far edges at or beyond the view area's and its near edges at
// or before 0, the near edge winning; the pan base follows so a drag continues.
void ClampImageOffset(ViewState& view, ClientSize client);

}  // namespace kadrix
