#pragma once

#include <cstdint>
#include <string>

namespace kadrix {

struct AppState;
class Shell;

// The counter filled with zeros to three digits: 7 -> "007", 1234 -> "1234", -5 -> "00-5".
std::string CounterText(std::int32_t counter);

// "Save As...": asks for a name (suggesting the numbered one while AutoSave is
// on), then writes the frame's crop at the target size as a JPEG file.
void SaveAs(AppState& state, Shell& shell);

// "AutoSave": writes the crop under the next numbered name in the folder of the
// last save, replacing a file of that name without asking.
void AutoSave(AppState& state);

}  // namespace kadrix
