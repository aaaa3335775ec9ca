/*
 * Runs the Settings dialog's commands against the program's state. Showing the dialog hands it a
 * set of callbacks, and each callback passes its control's value to one of the functions below.
 * Check boxes, the name field and the counter reset change the output and reading settings at
 * once, while scale, step and quality wait for OK. Nothing here restores the earlier values when
 * the dialog closes without OK.
 */
#include "settings/settings_commands.h"

#include <tuple>

#include "base/translation.h"
#include "base/whole_number.h"
#include "program/setting_table.h"
#include "program/shell.h"
#include "program/state.h"
#include "view/zoom.h"

namespace kadrix {
namespace {

// The parts of the state the dialog's check boxes show and change, as the
// rows' values reach them.
template <class Output, class Reading>
struct SwitchValues {
    Output& output;
    Reading& reading;
};

}  // namespace

void ShowSettings(PictureState& picture, ViewState& view, OutputSettings& output, ReadingSettings& reading,
                  ViewPort& port, StatusPanels& status, Dialogs& dialogs) {
    if (picture.SourceBitmap.empty()) {
        dialogs.messageBox(Translated("Firstly open an image"), Translated("Settings"), BoxIcon::Information,
                           BoxButtons::Ok, BoxOwner::MainWindow);
        return;
    }
    // The callbacks hold references to this call's parameters, so they may run only until this
    // function returns; that suffices because the dialog is modal.
    Dialogs::SettingsControls controls;
    controls.switchToggled = [&](std::string_view key, bool checked) { SetSwitch(output, reading, key, checked); };
    controls.autoFileNameEdited = [&](const std::string& text) { SetAutoFileName(output, text); };
    controls.resetCounterClicked = [&] { ResetFileCounter(output, dialogs); };
    controls.ok = [&](const std::string& scale, const std::string& step, const std::string& quality) {
        return SettingsDialogOk(picture, view, output, port, status, scale, step, quality);
    };
    dialogs.runSettingsDialog(150, 50, view.ScaleFieldText, controls);
}

SettingsFields SettingsDialogFields(const ViewState& view, const OutputSettings& output,
                                    const ReadingSettings& reading) {
    // The scale stays at its initial "100" here; ShowSettings passes the view's own text at each
    // showing.
    SettingsFields f;
    f.step = std::to_string(view.ScaleStep);
    f.quality = std::to_string(QualitySettingOf(output.JpegQuality));
    f.name = output.AutoFileName;
    const SwitchValues<const OutputSettings, const ReadingSettings> values{output, reading};
    // Visits each row of the table, so a new row there gets its entry without a change here. The
    // map's keys are views and do not own their text.
    std::apply([&](const auto&... row) { ((f.switches[row.key] = row.value(values)), ...); }, kDialogSwitches);
    return f;
}

void SetSwitch(OutputSettings& output, ReadingSettings& reading, std::string_view key, bool checked) {
    const SwitchValues<OutputSettings, ReadingSettings> values{output, reading};
    // Both branches are void so that the conditional has one type whatever the assignment yields.
    // A key that matches no row changes nothing.
    std::apply([&](const auto&... row) { ((row.key == key ? void(row.value(values) = checked) : void()), ...); },
               kDialogSwitches);
}

void SetAutoFileName(OutputSettings& output, const std::string& text) {
    // Runs while the name is being typed, so a refused text leaves the last accepted name in
    // force, and the field itself is not corrected.
    if (kAutoFileNameSetting.accepts(text)) output.AutoFileName = text;
}

void ResetFileCounter(OutputSettings& output, Dialogs& dialogs) {
    if (dialogs.messageBox(Translated("Are you shure you want to reset files counter?"), Translated("Are you shure?"),
                           BoxIcon::Question, BoxButtons::YesNo, BoxOwner::ActiveDialog) == BoxAnswer::Yes)
        output.FileCounter = 0;
}

std::string SettingsDialogOk(PictureState& picture, ViewState& v, OutputSettings& output, ViewPort& port,
                             StatusPanels& status, const std::string& scaleText, const std::string& stepText,
                             const std::string& qualityText) {
    // Text that is no number yields the scale in force, which is then applied again if it is in
    // range.
    const std::int32_t scale = ReadWholeNumber(scaleText, v.ScalePercent);
    const std::int32_t step = ReadWholeNumber(stepText, v.ScaleStep);
    // Not a number: 9, whatever the quality in force.
    const std::int32_t quality = ReadWholeNumber(qualityText, 9);
    // The field shows what was typed there until a command shows a scale in it.
    v.ScaleFieldText = scaleText;
    if (kScaleField.inRange(scale)) {
        v.ScalePercent = scale;
        ApplyScale(picture, v, port, scale, true);
        ShowScale(v, status, ScaleWording::Set);
    }
    if (kStepSetting.inRange(step)) v.ScaleStep = step;
    if (kQualitySetting.inRange(quality)) output.JpegQuality = JpegQualityOf(quality);
    // Converted back from the stored quality, so a refused entry gives way to the value in force.
    return std::to_string(QualitySettingOf(output.JpegQuality));
}

}  // namespace kadrix
