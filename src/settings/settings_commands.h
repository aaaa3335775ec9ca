#pragma once

#include <map>
#include <string>
#include <string_view>

#include "program/setting_table.h"

namespace kadrix {

struct OutputSettings;
struct ReadingSettings;
struct PictureState;
struct ViewState;
class Dialogs;
class StatusPanels;
class ViewPort;

// "Settings...": without a picture only the "Firstly open an image" box; else the
// dialog, modal, 150 right of and 50 below the main window's corner, its scale
// field showing the view's scale field text, its controls the commands below.
void ShowSettings(PictureState& picture, ViewState& view, OutputSettings& output, ReadingSettings& reading,
                  ViewPort& port, StatusPanels& status, Dialogs& dialogs);

// What the Settings dialog's fields show when it is created; its check boxes
// by their rows' keys (kDialogSwitches).
struct SettingsFields {
    std::string scale = "100";
    std::string step, quality, name;
    std::map<std::string_view, bool> switches;
};
SettingsFields SettingsDialogFields(const ViewState& view, const OutputSettings& output,
                                    const ReadingSettings& reading);

// A check box of the dialog toggled, named by its row's key: its setting
// follows the box at once ("Enable AutoSave": AutoSave; "Turn photos upright"
// and "Fit new pictures to the window": the pictures opened from then on).
void SetSwitch(OutputSettings& output, ReadingSettings& reading, std::string_view key, bool checked);
// Every change of the name field: the AutoSave base name at once; a name not
// taken (IsAutoFileName) leaves the one in force, as an out-of-range number does.
void SetAutoFileName(OutputSettings& output, const std::string& text);
// "Reset files counter": asks, and on Yes the counter becomes 0.
void ResetFileCounter(OutputSettings& output, Dialogs& dialogs);
// "OK" with the three number fields: each value in its range takes effect, the
// others are ignored; the scale field keeps its text. Returns what the quality
// field shows afterwards.
std::string SettingsDialogOk(PictureState& picture, ViewState& view, OutputSettings& output, ViewPort& port,
                             StatusPanels& status, const std::string& scaleText, const std::string& stepText,
                             const std::string& qualityText);

}  // namespace kadrix
