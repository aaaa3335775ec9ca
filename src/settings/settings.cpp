#include "settings/settings.h"

#include "base/whole_number.h"
#include "program/shell.h"
#include "program/state.h"
#include "view/target_size.h"

namespace kadrix {
namespace {

std::string ReadText(const SettingsSource& source, std::string_view section, std::string_view key,
                     const std::string& fallback) {
    return source.read(section, key).value_or(fallback);
}

std::int32_t ReadInteger(const SettingsSource& source, std::string_view section, std::string_view key,
                         std::int32_t fallback) {
    const auto text = source.read(section, key);
    return text ? ReadWholeNumber(*text, fallback) : fallback;
}

}  // namespace

void LoadSettings(AppState& s, Shell& shell, const SettingsSource& source) {
    const std::string& programFolder = s.ProgramFolder;

    s.OpenDir = ReadText(source, "Directories", "OpenDir", programFolder);
    s.SaveDir = ReadText(source, "Directories", "SaveDir", programFolder);
    s.LastSaveDir = s.SaveDir;

    s.JpegQuality = ReadInteger(source, "Settings", "Quality", 7) * 10;
    s.view.ScaleStep = ReadInteger(source, "Settings", "Step", 5);
    s.TargetWidth = ReadInteger(source, "Settings", "SizeX", 240);
    s.TargetHeight = ReadInteger(source, "Settings", "SizeY", 320);
    s.OtherWidth = ReadInteger(source, "Settings", "OtherX", 640);
    s.OtherHeight = ReadInteger(source, "Settings", "OtherY", 480);
    ApplyTargetSize(s, shell);

    const std::int32_t check = ReadInteger(source, "Settings", "Check", -1);
    if (check != -1 && IsMenuItem(check)) {
        const Component item = *ComponentByNumber(check);
        if (!IsSizeEntry(item)) s.ExtraCheckedItem = item;
        s.CheckedSizeItem = check;
    }

    s.AutoFileName = ReadText(source, "Settings", "AutoFileName", "Photo");
    s.FileCounter = ReadInteger(source, "Settings", "FCount", 0);
    s.AutoSaveEnabled = ReadInteger(source, "Settings", "AutoFNCheck", 1) != 0;

    shell.setWindowLeft(ReadInteger(source, "Form Settings", "Left", 0));
    shell.setWindowTop(ReadInteger(source, "Form Settings", "Top", 0));
    shell.setWindowWidth(ReadInteger(source, "Form Settings", "Width", 700));
    shell.setWindowHeight(ReadInteger(source, "Form Settings", "Height", 500));
}

}  // namespace kadrix
