#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/translation.h"

namespace kadrix {

// The main window's components, numbered by creation order. The settings file
// stores the checked Size entry by this number, so the order never changes.
enum class Component : int {
    FitToWindowButton, TrueSizeButton, StatusBar, MainMenu,
    FileMenu, Open, AutoSave, SaveAs, FileSeparator1, Preview, FileSeparator2, NextFile, PreviousFile,
    FileSeparator3, Exit,
    SizeMenu, Size128x128, Size120x160, Size132x176, Size176x208, Size176x220, Size240x320, SizeSeparator,
    ImageSize, OtherSize,
    OptionsMenu, RotateFrame, RotateImage, RotateLeft, RotateRight, PasteFromClipboard, OptionsSeparator, Settings,
    HelpMenu, ViewHelp, HelpSeparator1, CheckForUpdate, VisitHomePage, HelpSeparator2, About,
    OpenDialog, SaveDialog,
    // Made after every component above, so that their numbers stay.
    SizeLimit,
    FramePosition,
    MoreSizesSeparator, MoreSizes,
    OpenRecentMenu, RecentFile1, RecentFile2, RecentFile3, RecentFile4, RecentFile5, RecentFile6, RecentFile7,
    RecentFile8, RecentFile9, RecentFile10, RecentSeparator, ClearRecent,
    Count
};

struct ComponentInfo {
    Component id;
    std::string_view name;
    // English, translated where shown; "-" for a separator; empty for all but menu entries.
    std::string_view caption;
};

inline constexpr std::array<ComponentInfo, static_cast<int>(Component::Count)> kComponents{{
    {Component::FitToWindowButton, "FitToWindowButton", ""},
    {Component::TrueSizeButton, "TrueSizeButton", ""},
    {Component::StatusBar, "StatusBar", ""},
    {Component::MainMenu, "MainMenu", ""},
    {Component::FileMenu, "FileMenu", Translatable("File")},
    {Component::Open, "Open", Translatable("Open...")},
    // TRANSLATORS: saves at once under the next numbered name (Photo003.jpg); also
    // the heading of its group in the Settings dialog.
    {Component::AutoSave, "AutoSave", Translatable("AutoSave")},
    {Component::SaveAs, "SaveAs", Translatable("Save As...")},
    {Component::FileSeparator1, "FileSeparator1", "-"},
    {Component::Preview, "Preview", Translatable("Preview...")},
    {Component::FileSeparator2, "FileSeparator2", "-"},
    {Component::NextFile, "NextFile", Translatable("Next File")},
    {Component::PreviousFile, "PreviousFile", Translatable("Previous File")},
    {Component::FileSeparator3, "FileSeparator3", "-"},
    {Component::Exit, "Exit", Translatable("Exit")},
    {Component::SizeMenu, "SizeMenu", Translatable("Size")},
    {Component::Size128x128, "Size128x128", "128 x 128"},
    {Component::Size120x160, "Size120x160", "120 x 160"},
    {Component::Size132x176, "Size132x176", "132 x 176"},
    {Component::Size176x208, "Size176x208", "176 x 208"},
    {Component::Size176x220, "Size176x220", "176 x 220"},
    {Component::Size240x320, "Size240x320", "240 x 320"},
    {Component::SizeSeparator, "SizeSeparator", "-"},
    // TRANSLATORS: the target size taken from the picture's own width and height.
    {Component::ImageSize, "ImageSize", Translatable("Image size")},
    {Component::OtherSize, "OtherSize", Translatable("Other size...")},
    {Component::OptionsMenu, "OptionsMenu", Translatable("Options")},
    // TRANSLATORS: swaps the target size's width and height.
    {Component::RotateFrame, "RotateFrame", Translatable("Rotate frame")},
    {Component::RotateImage, "RotateImage", Translatable("Rotate image")},
    {Component::RotateLeft, "RotateLeft", Translatable("Left 90\xC2\xB0")},
    {Component::RotateRight, "RotateRight", Translatable("Right 90\xC2\xB0")},
    {Component::PasteFromClipboard, "PasteFromClipboard", Translatable("Paste from clipboard")},
    {Component::OptionsSeparator, "OptionsSeparator", "-"},
    {Component::Settings, "Settings", Translatable("Settings...")},
    {Component::HelpMenu, "HelpMenu", Translatable("Help")},
    {Component::ViewHelp, "ViewHelp", Translatable("View help...")},
    {Component::HelpSeparator1, "HelpSeparator1", "-"},
    {Component::CheckForUpdate, "CheckForUpdate", Translatable("Check for update")},
    {Component::VisitHomePage, "VisitHomePage", Translatable("Visit home page")},
    {Component::HelpSeparator2, "HelpSeparator2", "-"},
    {Component::About, "About", Translatable("About...")},
    {Component::OpenDialog, "OpenDialog", ""},
    {Component::SaveDialog, "SaveDialog", ""},
    {Component::SizeLimit, "SizeLimit", Translatable("Size limit...")},
    {Component::FramePosition, "FramePosition", Translatable("Frame position...")},
    {Component::MoreSizesSeparator, "MoreSizesSeparator", "-"},
    {Component::MoreSizes, "MoreSizes", Translatable("More sizes...")},
    {Component::OpenRecentMenu, "OpenRecentMenu", Translatable("Open Recent")},
    // The files' names are set as the File menu opens.
    {Component::RecentFile1, "RecentFile1", ""},
    {Component::RecentFile2, "RecentFile2", ""},
    {Component::RecentFile3, "RecentFile3", ""},
    {Component::RecentFile4, "RecentFile4", ""},
    {Component::RecentFile5, "RecentFile5", ""},
    {Component::RecentFile6, "RecentFile6", ""},
    {Component::RecentFile7, "RecentFile7", ""},
    {Component::RecentFile8, "RecentFile8", ""},
    {Component::RecentFile9, "RecentFile9", ""},
    {Component::RecentFile10, "RecentFile10", ""},
    {Component::RecentSeparator, "RecentSeparator", "-"},
    {Component::ClearRecent, "ClearRecent", Translatable("Clear List")},
}};

constexpr int ComponentNumber(Component c) { return static_cast<int>(c); }

// The component with that number, if the main window has one.
constexpr std::optional<Component> ComponentByNumber(int number) {
    if (number < 0 || number >= static_cast<int>(Component::Count)) return std::nullopt;
    return static_cast<Component>(number);
}

constexpr const ComponentInfo& InfoOf(Component c) { return kComponents[static_cast<std::size_t>(c)]; }

// The Size entries that check one another like radio buttons (the separator is not one).
inline constexpr Component kSizeEntries[] = {Component::Size128x128, Component::Size120x160, Component::Size132x176,
                                             Component::Size176x208, Component::Size176x220, Component::Size240x320,
                                             Component::ImageSize,      Component::OtherSize};

// The six fixed sizes of the Size menu.
struct SizePreset {
    Component entry;
    std::int32_t width, height;
};
inline constexpr SizePreset kSizePresets[] = {
    {Component::Size128x128, 128, 128}, {Component::Size120x160, 120, 160}, {Component::Size132x176, 132, 176},
    {Component::Size176x208, 176, 208}, {Component::Size176x220, 176, 220}, {Component::Size240x320, 240, 320},
};

// The entries of Open Recent that name files, the most recent first.
inline constexpr Component kRecentFileEntries[] = {
    Component::RecentFile1, Component::RecentFile2, Component::RecentFile3, Component::RecentFile4,
    Component::RecentFile5, Component::RecentFile6, Component::RecentFile7, Component::RecentFile8,
    Component::RecentFile9, Component::RecentFile10};

constexpr bool IsSizeEntry(Component c) {
    for (Component e : kSizeEntries)
        if (e == c) return true;
    return false;
}

// Creation order and table order agree.
constexpr bool TableInOrder() {
    for (std::size_t i = 0; i < kComponents.size(); ++i)
        if (static_cast<std::size_t>(kComponents[i].id) != i) return false;
    return true;
}
static_assert(TableInOrder());
static_assert(ComponentNumber(Component::Size240x320) == 21);
static_assert(ComponentNumber(Component::Size128x128) == 16);
static_assert(ComponentNumber(Component::OtherSize) == 24);

}  // namespace kadrix
