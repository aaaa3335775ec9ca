#pragma once

#include <string>
#include <vector>

#include "program/shell.h"

namespace kadrix {

struct AppState;
class IniFile;

// Where the settings file lives and which folder the file dialogs start in when
// it names none.
struct SettingsPlace {
    std::string path;           // set.ini; empty: nothing is read or written
    std::string defaultFolder;  // with its trailing "/"
};

// The folder of `programFolder` when the user may write there or it already holds
// a set.ini (a portable copy), with that folder as the default; otherwise
// <config home>/kadrix/set.ini, with the pictures folder (else home) as the
// default. getenv reads the environment (HOME, XDG_CONFIG_HOME).
SettingsPlace LocateSettings(const std::string& programFolder, const char* (*getenv)(const char*));

// The file's text; empty when it is missing or cannot be read.
IniFile ReadSettingsFile(const SettingsPlace& place);

// Reads every setting into the program state, each value brought into its
// range, applies the target size and the check mark, and places the main window
// on a screen.
void LoadSettings(AppState& state, Shell& shell, const IniFile& file, const std::string& defaultFolder);

// Writes the sixteen settings into file, every other line kept.
void StoreSettings(const AppState& state, const Shell& shell, IniFile& file);

// The close of the main window: the settings into the file at place, which is
// replaced whole or not at all. A failure raises "Unable to write to <path>".
void SaveSettings(const AppState& state, const Shell& shell, const SettingsPlace& place);

// The rectangle moved onto the primary screen when it lies wholly outside every
// screen, its size kept where it fits there.
ScreenRect KeepOnScreen(ScreenRect window, const std::vector<ScreenRect>& screens);

}  // namespace kadrix
