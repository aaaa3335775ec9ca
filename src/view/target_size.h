#pragma once

#include <cstdint>
#include <string>

#include "program/components.h"

namespace kadrix {

struct AppState;
class Shell;

// "Current size 240 x 320", status panel 0.
std::string CurrentSizeText(std::int32_t width, std::int32_t height);

// The one way to change the target size: frame at the origin in that size.
void SetTargetSize(AppState& state, Shell& shell, std::int32_t width, std::int32_t height);

// TargetWidth x TargetHeight into the frame, the aspect ratio and status panel 0.
void ApplyTargetSize(AppState& state, Shell& shell);

// A preset Size entry: checks it, sets its size and remembers its number.
void SizePresetClick(AppState& state, Shell& shell, Component entry);
void N21Click(AppState& state, Shell& shell);  // Image size
void OwnSizeItemClick(Shell& shell);           // Other size...
void N7Click(AppState& state, Shell& shell);   // Rotate frame

// OK of the "Set size" dialog with its two texts; true when the dialog closes.
bool SetSizeDialogOk(AppState& state, Shell& shell, const std::string& widthText, const std::string& heightText);

}  // namespace kadrix
