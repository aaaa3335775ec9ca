#pragma once

#include <string>

namespace kadrix {

struct AppState;
class Shell;

// "Settings...": without a picture only the "Firstly open an image" box; else the
// dialog, modal, 150 right of and 50 below the main window's corner.
void N9Click(const AppState& state, Shell& shell);

// What the Settings dialog's fields show when it is created.
struct SettingsFields {
    std::string scale = "100";
    std::string step, quality, name;
    bool autoSave = true;
};
SettingsFields SettingsDialogFields(const AppState& state);

// "Enable AutoSave" toggled: AutoSave follows the box at once.
void CheckBox1Click(AppState& state, bool checked);
// Every change of the name field: the AutoSave base name at once.
void Edit4Change(AppState& state, const std::string& text);
// "Reset files counter": asks, and on Yes the counter becomes 0.
void Button3Click(AppState& state, Shell& shell);
// "OK" with the three number fields: each value in its range takes effect, the
// others are ignored. Returns what the quality field shows afterwards.
std::string SettingsDialogOk(AppState& state, Shell& shell, const std::string& scaleText,
                             const std::string& stepText, const std::string& qualityText);

}  // namespace kadrix
