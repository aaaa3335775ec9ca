#pragma once

#include <string>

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

// What the Settings dialog's fields show when it is created.
struct SettingsFields {
    std::string scale = "100";
    std::string step, quality, name;
    bool autoSave = kAutoSaveSetting.fallback;
    bool upright = kUprightSetting.fallback;
};
SettingsFields SettingsDialogFields(const ViewState& view, const OutputSettings& output,
                                    const ReadingSettings& reading);

// "Enable AutoSave" toggled: AutoSave follows the box at once.
void SetAutoSaveEnabled(OutputSettings& output, bool checked);
// "Turn photos upright" toggled: the pictures opened from then on follow the box.
void SetUpright(ReadingSettings& reading, bool checked);
// Every change of the name field: the AutoSave base name at once.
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
