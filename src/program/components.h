#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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
    Count
};

enum class ComponentKind { Button, StatusBar, MainMenu, MenuItem, Dialog };

struct ComponentInfo {
    Component id;
    std::string_view name;
    ComponentKind kind;
    std::string_view caption;  // "-" for a separator; empty for what has no caption
};

inline constexpr std::array<ComponentInfo, static_cast<int>(Component::Count)> kComponents{{
    {Component::FitToWindowButton, "FitToWindowButton", ComponentKind::Button, ""},
    {Component::TrueSizeButton, "TrueSizeButton", ComponentKind::Button, ""},
    {Component::StatusBar, "StatusBar", ComponentKind::StatusBar, ""},
    {Component::MainMenu, "MainMenu", ComponentKind::MainMenu, ""},
    {Component::FileMenu, "FileMenu", ComponentKind::MenuItem, "File"},
    {Component::Open, "Open", ComponentKind::MenuItem, "Open..."},
    {Component::AutoSave, "AutoSave", ComponentKind::MenuItem, "AutoSave"},
    {Component::SaveAs, "SaveAs", ComponentKind::MenuItem, "Save As..."},
    {Component::FileSeparator1, "FileSeparator1", ComponentKind::MenuItem, "-"},
    {Component::Preview, "Preview", ComponentKind::MenuItem, "Preview..."},
    {Component::FileSeparator2, "FileSeparator2", ComponentKind::MenuItem, "-"},
    {Component::NextFile, "NextFile", ComponentKind::MenuItem, "Next File"},
    {Component::PreviousFile, "PreviousFile", ComponentKind::MenuItem, "Previous File"},
    {Component::FileSeparator3, "FileSeparator3", ComponentKind::MenuItem, "-"},
    {Component::Exit, "Exit", ComponentKind::MenuItem, "Exit"},
    {Component::SizeMenu, "SizeMenu", ComponentKind::MenuItem, "Size"},
    {Component::Size128x128, "Size128x128", ComponentKind::MenuItem, "128 x 128"},
    {Component::Size120x160, "Size120x160", ComponentKind::MenuItem, "120 x 160"},
    {Component::Size132x176, "Size132x176", ComponentKind::MenuItem, "132 x 176"},
    {Component::Size176x208, "Size176x208", ComponentKind::MenuItem, "176 x 208"},
    {Component::Size176x220, "Size176x220", ComponentKind::MenuItem, "176 x 220"},
    {Component::Size240x320, "Size240x320", ComponentKind::MenuItem, "240 x 320"},
    {Component::SizeSeparator, "SizeSeparator", ComponentKind::MenuItem, "-"},
    {Component::ImageSize, "ImageSize", ComponentKind::MenuItem, "Image size"},
    {Component::OtherSize, "OtherSize", ComponentKind::MenuItem, "Other size..."},
    {Component::OptionsMenu, "OptionsMenu", ComponentKind::MenuItem, "Options"},
    {Component::RotateFrame, "RotateFrame", ComponentKind::MenuItem, "Rotate frame"},
    {Component::RotateImage, "RotateImage", ComponentKind::MenuItem, "Rotate image"},
    {Component::RotateLeft, "RotateLeft", ComponentKind::MenuItem, "Left 90\xC2\xB0"},
    {Component::RotateRight, "RotateRight", ComponentKind::MenuItem, "Right 90\xC2\xB0"},
    {Component::PasteFromClipboard, "PasteFromClipboard", ComponentKind::MenuItem, "Paste from clipboard"},
    {Component::OptionsSeparator, "OptionsSeparator", ComponentKind::MenuItem, "-"},
    {Component::Settings, "Settings", ComponentKind::MenuItem, "Settings..."},
    {Component::HelpMenu, "HelpMenu", ComponentKind::MenuItem, "Help"},
    {Component::ViewHelp, "ViewHelp", ComponentKind::MenuItem, "View help..."},
    {Component::HelpSeparator1, "HelpSeparator1", ComponentKind::MenuItem, "-"},
    {Component::CheckForUpdate, "CheckForUpdate", ComponentKind::MenuItem, "Check for update"},
    {Component::VisitHomePage, "VisitHomePage", ComponentKind::MenuItem, "Visit home page"},
    {Component::HelpSeparator2, "HelpSeparator2", ComponentKind::MenuItem, "-"},
    {Component::About, "About", ComponentKind::MenuItem, "About..."},
    {Component::OpenDialog, "OpenDialog", ComponentKind::Dialog, ""},
    {Component::SaveDialog, "SaveDialog", ComponentKind::Dialog, ""},
    {Component::SizeLimit, "SizeLimit", ComponentKind::MenuItem, "Size limit..."},
    {Component::FramePosition, "FramePosition", ComponentKind::MenuItem, "Frame position..."},
}};

constexpr int ComponentNumber(Component c) { return static_cast<int>(c); }

// The component with that number, if the main window has one.
constexpr std::optional<Component> ComponentByNumber(int number) {
    if (number < 0 || number >= static_cast<int>(Component::Count)) return std::nullopt;
    return static_cast<Component>(number);
}

constexpr const ComponentInfo& InfoOf(Component c) { return kComponents[static_cast<std::size_t>(c)]; }

constexpr bool IsMenuItem(int number) {
    const auto c = ComponentByNumber(number);
    return c && InfoOf(*c).kind == ComponentKind::MenuItem;
}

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
