#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>

#include "base/translation.h"
#include "program/components.h"

namespace kadrix {

// The settings the program keeps in set.ini, one row each: where the file keeps
// it, its value when the file has none, the range a value read is brought into
// (so that a value typed by hand can never drive the program outside what it
// handles), the Settings dialog's text for it where the dialog shows it, and the
// value in the state it is read into and written from. The state's structs take
// their defaults from here, the Settings dialog its labels, ranges and check
// boxes, and kadrix-batch its ranges.
//
// A row's value is a function of the settings' view of the state (SettingValues
// in settings.cpp: the state's parts plus the window's rectangle, the folders and
// the quality as the file holds them); it is generic so that this table needs
// none of those types.

inline constexpr std::int32_t kNoLow = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kNoHigh = std::numeric_limits<std::int32_t>::max();

template <class Value>
struct NumberSetting {
    std::string_view section, key;
    std::int32_t fallback;
    std::int32_t low = kNoLow, high = kNoHigh;
    Value value;
    // The dialog's label, "<label> (<low> - <high><unit>)", when the dialog has a field.
    std::string_view label = {}, unit = {};
    // A value in range that is still not taken reads as the fallback.
    bool (*accepts)(std::int32_t) = nullptr;

    bool inRange(std::int32_t v) const { return v >= low && v <= high; }
};

// On or off: written as 1 or 0; any number but 0 reads as on.
template <class Value>
struct SwitchSetting {
    std::string_view section, key;
    bool fallback;
    Value value;
    // The Settings dialog's check box and its tooltip, when it has one
    // (kDialogSwitches lists them).
    std::string_view label = {}, tip = {};
};

template <class Value>
struct TextSetting {
    std::string_view section, key;
    std::string_view fallback;
    Value value;
    // A text that is not taken reads as the fallback.
    bool (*accepts)(std::string_view) = nullptr;
};

// Sizes, "480x640,720x960" (OutputSizeListText): pieces that are no size are
// left out as the file is read.
template <class Value>
struct SizeListSetting {
    std::string_view section, key;
    Value value;
};

// A folder: without a value in the file, the settings' default folder.
template <class Value>
struct FolderSetting {
    std::string_view section, key;
    Value value;
};

// A field of the Settings dialog that the file does not keep.
struct DialogNumberField {
    std::int32_t low, high;
    std::string_view label, unit;
    bool inRange(std::int32_t v) const { return v >= low && v <= high; }
};

// The Settings dialog's label of a number with a range, translated: "Quality (1 - 10)".
template <class Row>
std::string RangeLabel(const Row& row) {
    return Translated(row.label) + " (" + std::to_string(row.low) + " - " + std::to_string(row.high) +
           std::string(row.unit) + ")";
}

// Quality is set on a scale of 1 to 10 (the file, the dialog, kadrix-batch's -q);
// the program keeps and encodes with libjpeg's, ten times it.
constexpr std::int32_t JpegQualityOf(std::int32_t setting) { return setting * 10; }
constexpr std::int32_t QualitySettingOf(std::int32_t jpegQuality) { return jpegQuality / 10; }

constexpr bool IsSizeEntryNumber(std::int32_t number) {
    const auto item = ComponentByNumber(number);
    return item && IsSizeEntry(*item);
}

inline constexpr FolderSetting kOpenDirSetting{"Directories", "OpenDir", [](auto& s) -> auto& { return s.openDir; }};
inline constexpr FolderSetting kSaveDirSetting{"Directories", "SaveDir", [](auto& s) -> auto& { return s.saveDir; }};

inline constexpr NumberSetting kQualitySetting{"Settings", "Quality", 7, 1, 10,
                                               [](auto& s) -> auto& { return s.quality; }, Translatable("Quality")};
inline constexpr NumberSetting kStepSetting{"Settings", "Step", 5, 1, 20,
                                            [](auto& s) -> auto& { return s.view.ScaleStep; },
                                            Translatable("Scaling step"), "%"};
inline constexpr NumberSetting kSizeXSetting{"Settings", "SizeX", 240, 1, kNoHigh,
                                             [](auto& s) -> auto& { return s.target.Width; }};
inline constexpr NumberSetting kSizeYSetting{"Settings", "SizeY", 320, 1, kNoHigh,
                                             [](auto& s) -> auto& { return s.target.Height; }};
inline constexpr NumberSetting kOtherXSetting{"Settings", "OtherX", 640, 1, kNoHigh,
                                              [](auto& s) -> auto& { return s.target.OtherWidth; }};
inline constexpr NumberSetting kOtherYSetting{"Settings", "OtherY", 480, 1, kNoHigh,
                                              [](auto& s) -> auto& { return s.target.OtherHeight; }};
// Only a Size entry takes the check mark; any other number leaves "240 x 320" checked.
inline constexpr NumberSetting kCheckSetting{"Settings",
                                             "Check",
                                             ComponentNumber(Component::Size240x320),
                                             kNoLow,
                                             kNoHigh,
                                             [](auto& s) -> auto& { return s.target.CheckedSizeItem; },
                                             {},
                                             {},
                                             IsSizeEntryNumber};
// AutoSave writes <name><counter>.jpg into the save folder: a name with a "/"
// would put it into another folder, and "." or a start of ".." is refused too so
// that no name reads as the folder or its parent.
constexpr bool IsAutoFileName(std::string_view name) {
    return name.find('/') == std::string_view::npos && name != "." && !name.starts_with("..");
}

inline constexpr TextSetting kAutoFileNameSetting{"Settings", "AutoFileName", "Photo",
                                                  [](auto& s) -> auto& { return s.output.AutoFileName; },
                                                  IsAutoFileName};
inline constexpr NumberSetting kFileCounterSetting{"Settings", "FCount", 0, 0, kNoHigh,
                                                   [](auto& s) -> auto& { return s.output.FileCounter; }};
inline constexpr SwitchSetting kAutoSaveSetting{"Settings", "AutoFNCheck", true,
                                                [](auto& s) -> auto& { return s.output.AutoSaveEnabled; },
                                                Translatable("Enable AutoSave")};

inline constexpr NumberSetting kWindowLeftSetting{"Form Settings", "Left", 0, kNoLow, kNoHigh,
                                                  [](auto& s) -> auto& { return s.window.left; }};
inline constexpr NumberSetting kWindowTopSetting{"Form Settings", "Top", 0, kNoLow, kNoHigh,
                                                 [](auto& s) -> auto& { return s.window.top; }};
inline constexpr NumberSetting kWindowWidthSetting{"Form Settings", "Width", 700, 1, kNoHigh,
                                                   [](auto& s) -> auto& { return s.window.width; }};
inline constexpr NumberSetting kWindowHeightSetting{"Form Settings", "Height", 500, 1, kNoHigh,
                                                    [](auto& s) -> auto& { return s.window.height; }};

// Keys added later than the sixteen above: files without them load as before.
inline constexpr SwitchSetting kSizeLimitSetting{"Settings", "SizeLimit", false,
                                                 [](auto& s) -> auto& { return s.output.SizeLimit.enabled; }};
inline constexpr NumberSetting kSizeLimitKBSetting{"Settings", "SizeLimitKB", 50, 1, 100000,
                                                   [](auto& s) -> auto& { return s.output.SizeLimit.kilobytes; }};
inline constexpr SwitchSetting kUprightSetting{"Settings", "Upright", true,
                                               [](auto& s) -> auto& { return s.reading.Upright; },
                                               Translatable("Turn photos upright"),
                                               Translatable("Turns each photo opened as its camera's orientation "
                                                            "tag says")};
inline constexpr SwitchSetting kPreloadSetting{"Settings", "Preload", true,
                                               [](auto& s) -> auto& { return s.reading.Preload; }};
inline constexpr SwitchSetting kFitOnOpenSetting{"Settings", "FitOnOpen", false,
                                                 [](auto& s) -> auto& { return s.reading.FitOnOpen; },
                                                 Translatable("Fit new pictures to the window"),
                                                 Translatable("Shows each picture opened as \"Adjust size\" does")};
// The sizes a save writes beside the target size.
inline constexpr SizeListSetting kMoreSizesSetting{"Settings", "MoreSizes",
                                                   [](auto& s) -> auto& { return s.output.MoreSizes; }};

// Every row, in the order a first close writes them.
inline constexpr auto kSettingRows =
    std::tie(kOpenDirSetting, kSaveDirSetting, kQualitySetting, kStepSetting, kSizeXSetting, kSizeYSetting,
             kOtherXSetting, kOtherYSetting, kCheckSetting, kAutoFileNameSetting, kFileCounterSetting,
             kAutoSaveSetting, kWindowLeftSetting, kWindowTopSetting, kWindowWidthSetting, kWindowHeightSetting,
             kSizeLimitSetting, kSizeLimitKBSetting, kUprightSetting, kPreloadSetting, kFitOnOpenSetting,
             kMoreSizesSetting);

// The Settings dialog's check boxes, in its order: AutoSave's heads its own
// group, the others go under "Photos". Each acts at once when clicked.
inline constexpr auto kDialogSwitches = std::tie(kAutoSaveSetting, kUprightSetting, kFitOnOpenSetting);

// The Settings dialog's scale field: the view's scale, not kept in the file.
inline constexpr DialogNumberField kScaleField{0, 100, Translatable("Current scale"), "%"};

}  // namespace kadrix
