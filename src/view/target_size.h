#pragma once

#include <cstdint>
#include <string>

#include "program/components.h"

namespace kadrix {

struct PictureState;
struct TargetSize;
struct ViewState;
class Dialogs;
class StatusPanels;
class ViewPort;

// "Current size 240 x 320", status panel 0.
std::string CurrentSizeText(std::int32_t width, std::int32_t height);

// The one way to change the target size: ApplyTargetSize, then the frame at the
// origin and a repaint.
void SetTargetSize(TargetSize& target, ViewState& view, ViewPort& port, StatusPanels& status, std::int32_t width,
                   std::int32_t height);

// The target size in force into the frame's size, the aspect ratio and status
// panel 0; the frame stays where it is (the settings apply it at start).
void ApplyTargetSize(const TargetSize& target, ViewState& view, StatusPanels& status);

// A preset Size entry: checks it, sets its size and remembers its number.
void ChoosePresetSize(TargetSize& target, ViewState& view, ViewPort& port, StatusPanels& status, Component entry);
// "Image size": the size the picture is shown at.
void UseImageSize(const PictureState& picture, TargetSize& target, ViewState& view, ViewPort& port,
                  StatusPanels& status);
// "Other size...": the "Set size" dialog, 120 right of and 100 below the main window's corner.
void ChooseOtherSize(TargetSize& target, ViewState& view, ViewPort& port, StatusPanels& status, Dialogs& dialogs);
// "Rotate frame": width and height swap.
void RotateFrame(TargetSize& target, ViewState& view, ViewPort& port, StatusPanels& status);

// OK of the "Set size" dialog with its two texts; true when the dialog closes.
bool SetSizeDialogOk(TargetSize& target, ViewState& view, ViewPort& port, StatusPanels& status, Dialogs& dialogs,
                     const std::string& widthText, const std::string& heightText);

}  // namespace kadrix
