#include "settings/settings_dialog.h"

#include "base/whole_number.h"
#include "program/shell.h"
#include "program/state.h"
#include "view/zoom.h"

namespace kadrix {

void N9Click(const AppState& s, Shell& shell) {
    if (s.SourceBitmap.empty()) {
        shell.messageBox("Firstly open an image", "Settings", BoxIcon::Information, BoxButtons::Ok,
                         BoxOwner::MainWindow);
        return;
    }
    shell.showSettingsDialog(150, 50);
}

SettingsFields SettingsDialogFields(const AppState& s) {
    SettingsFields f;
    f.step = std::to_string(s.view.ScaleStep);
    f.quality = std::to_string(s.JpegQuality / 10);
    f.name = s.AutoFileName;
    f.autoSave = s.AutoSaveEnabled;
    return f;
}

void CheckBox1Click(AppState& s, bool checked) { s.AutoSaveEnabled = checked; }

void Edit4Change(AppState& s, const std::string& text) { s.AutoFileName = text; }

void Button3Click(AppState& s, Shell& shell) {
    if (shell.messageBox("Are you shure you want to reset files counter?", "Are you shure?", BoxIcon::Question,
                         BoxButtons::YesNo, BoxOwner::ActiveDialog) == BoxAnswer::Yes)
        s.FileCounter = 0;
}

std::string SettingsDialogOk(AppState& s, Shell& shell, const std::string& scaleText, const std::string& stepText,
                             const std::string& qualityText) {
    const std::int32_t scale = ReadWholeNumber(scaleText, s.view.ScalePercent);
    const std::int32_t step = ReadWholeNumber(stepText, s.view.ScaleStep);
    const std::int32_t quality = ReadWholeNumber(qualityText, 9);
    if (scale >= 0 && scale <= 100) {
        s.view.ScalePercent = scale;
        ApplyScale(s, shell, scale, true);
        shell.setStatusText(1, "Scale: " + std::to_string(scale) + "%");
    }
    if (step >= 1 && step <= 20) s.view.ScaleStep = step;
    if (quality >= 1 && quality <= 10) s.JpegQuality = quality * 10;
    return std::to_string(s.JpegQuality / 10);
}

}  // namespace kadrix
