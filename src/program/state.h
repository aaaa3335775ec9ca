#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/path_collation.h"
#include "base/picture.h"
#include "program/components.h"
#include "program/output_size.h"
#include "program/setting_table.h"
#include "program/size_limit_setting.h"
#include "program/view_state.h"

namespace kadrix {

// Where a picture shown came from, so that its pixels can be read again: its
// file, read upright by its orientation tag or not, turned since by this many
// quarter turns to the right (0 to 3).
struct PictureOrigin {
    std::string path;
    bool upright = true;
    std::int32_t quarterTurnsRight = 0;
};

// The picture at full resolution and what the view paints of it.
struct PictureState {
    Picture SourceBitmap;  // the picture at full resolution
    // None for a pasted picture.
    std::optional<PictureOrigin> Origin;
    // What the view paints. At one source pixel per display pixel (DisplayIsSource)
    // that is SourceBitmap itself, rather than a copy of a photo that may be
    // hundreds of megabytes. Otherwise DisplayBitmap holds only a window of the
    // source scaled to DisplayScaledWidth x DisplayScaledHeight: the part the view
    // shows and a margin, from (DisplayLeft, DisplayTop) of the scaled picture.
    Picture DisplayBitmap;
    bool DisplayIsSource = false;
    std::int32_t DisplayLeft = 0, DisplayTop = 0;
    std::int32_t DisplayScaledWidth = 0, DisplayScaledHeight = 0;
    // The memory of the window before the shown one, no larger than the view and
    // its margins: the next window is made here and swapped in, so that a failure
    // leaves the shown one whole and a zoom step need not fault in fresh pages.
    Picture DisplaySpare;
    // A new or turned picture is shown unscaled: the view paints the source, and
    // the old scaled display is of no further use but as memory for the next.
    void ShowSourceUnscaled() {
        DisplayIsSource = true;
        if (!DisplayBitmap.empty()) DisplaySpare = std::move(DisplayBitmap);
        DisplayBitmap = Picture();
        DisplayLeft = DisplayTop = 0;
    }
    const Picture& Displayed() const { return DisplayIsSource ? SourceBitmap : DisplayBitmap; }
};

// The size saved pictures have, and which Size entry carries the check mark.
struct TargetSize {
    std::int32_t Width = kSizeXSetting.fallback, Height = kSizeYSetting.fallback;
    // The size "Other size..." last set.
    std::int32_t OtherWidth = kOtherXSetting.fallback, OtherHeight = kOtherYSetting.fallback;
    std::int32_t CheckedSizeItem = kCheckSetting.fallback;
};

// How saved pictures are encoded and named.
struct OutputSettings {
    std::int32_t JpegQuality = JpegQualityOf(kQualitySetting.fallback);  // libjpeg's scale, 10 to 100
    SizeLimitSetting SizeLimit;
    std::string AutoFileName = std::string(kAutoFileNameSetting.fallback);
    std::int32_t FileCounter = kFileCounterSetting.fallback;
    bool AutoSaveEnabled = kAutoSaveSetting.fallback;
    // The sizes written beside the target size by each save, those of the
    // target's shape only; the others stay kept for when it has theirs again.
    std::vector<OutputSize> MoreSizes;
};

// How picture files are read, and new pictures shown, when opened.
struct ReadingSettings {
    bool Upright = kUprightSetting.fallback;  // turn photos as their orientation tag says
    bool Preload = kPreloadSetting.fallback;  // read the next file of the folder ahead of a step
    bool FitOnOpen = kFitOnOpenSetting.fallback;  // show a new picture fitted to the window, not at 100 %
};

// The folders and names the file dialogs start from, and where AutoSave writes.
struct DialogMemory {
    std::string OpenDir, SaveDir;
    // The folder of the last save: AutoSave writes there, and it is stored as SaveDir.
    std::string LastSaveDir;
    // The open dialog's current file: the last file confirmed there or opened by any route.
    std::string OpenDialogFileName;
    // The save dialog's file name: the last name confirmed there or suggested.
    std::string SaveDialogFileName;
    // The files opened last, most recent first (File > Open Recent).
    std::vector<std::string> RecentFiles;
};

// The picture files of the folder of the last file opened, in order, and where
// in that list the stepping stands.
struct FolderList {
    std::vector<std::string> Files;
    std::string Path = "none";
    std::int32_t Index = 0;
};

// The program's process-wide state, owned by the main window for the whole run:
// its parts, each changed by the handlers that take it.
struct AppState {
    // The folder of the program file, with its trailing "/".
    std::string ProgramFolder;
    // Saves are progressive after a progressive JPEG file was opened, baseline
    // after a baseline one; other formats leave the form as it was.
    bool SavesProgressive = false;
    // Orders the folder list; made once, from the locale of the environment.
    PathCollator Collator;

    PictureState picture;
    ViewState view;
    TargetSize target;
    OutputSettings output;
    ReadingSettings reading;
    DialogMemory dialogs;
    FolderList folder;
    // The version the update server last named.
    std::string NewVersionText;
};

// Whether the menu shows a check mark on item: the Size entry of CheckedSizeItem,
// and no other.
bool IsItemChecked(const TargetSize& target, Component item);

}  // namespace kadrix
