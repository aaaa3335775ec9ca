#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program/build_config.h"
#include "program/shell.h"

namespace kadrix {

struct DialogMemory;
struct OutputSettings;
struct ReadingSettings;
struct TargetSize;
struct ViewState;
class IniFile;

// Where the settings file lives and which folder the file dialogs start in when
// it names none.
struct SettingsPlace {
    std::string path;           // set.ini; empty: nothing is read or written
    std::string defaultFolder;  // with its trailing "/"
};

// Where the program keeps its settings. An installed program (its help page in
// the data folder, dataFromProgram from its own folder, and not beside it) uses
// <config home>/kadrix/set.ini, with the pictures folder (else home) as the
// default, whoever may write to its folder. Otherwise (a build tree, a copy
// carried with its files) the file lies beside the program, with its folder as
// the default, when the user may write there or a set.ini is already there, and
// in the config folder as above when not. getenv reads the environment (HOME,
// XDG_CONFIG_HOME).
SettingsPlace LocateSettings(const std::string& programFolder, const char* (*getenv)(const char*),
                             const std::string& dataFromProgram = kDataFromProgram);

// A settings file larger than this is taken for no file: it is not read whole,
// and not replaced at close.
inline constexpr std::uint64_t kMaxSettingsFileBytes = 1 << 20;

// The file's text; empty when it is missing, cannot be read or is larger than
// kMaxSettingsFileBytes.
IniFile ReadSettingsFile(const SettingsPlace& place);

// Reads every setting into the parts of the state the file holds, each value
// brought into its range, applies the target size and the check mark, and
// places the main window on a screen.
void LoadSettings(TargetSize& target, ViewState& view, OutputSettings& output, ReadingSettings& reading,
                  DialogMemory& memory, StatusPanels& status, MainWindowFrame& window, const IniFile& file, const std::string& defaultFolder);

// Writes the settings into file, every other line kept.
void StoreSettings(const TargetSize& target, const ViewState& view, const OutputSettings& output,
                   const ReadingSettings& reading, const DialogMemory& memory, const MainWindowFrame& window, IniFile& file);

// The close of the main window: the settings into the file at place, which is
// replaced whole or not at all. A failure raises "Unable to write to <path>", as
// does a file there larger than kMaxSettingsFileBytes, which is left as it is.
void SaveSettings(const TargetSize& target, const ViewState& view, const OutputSettings& output,
                  const ReadingSettings& reading, const DialogMemory& memory, const MainWindowFrame& window, const SettingsPlace& place);

// The rectangle moved onto the primary screen when it lies wholly outside every
// screen, its size kept where it fits there.
ScreenRect KeepOnScreen(ScreenRect window, const std::vector<ScreenRect>& screens);

}  // namespace kadrix
