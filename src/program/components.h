#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kadrix {

// The main window's components, numbered by creation order. The settings file
// stores the checked Size entry by this number, so the order never changes.
enum class Component : int {
    Image1, Image2, StatusBar1, MainMenu1,
    N4, N5, N20, N6, N8, N13, N14, NextFile1, PreviousFile1, N22, Esc1,
    N1, N128x128, N120x160, N132x176, N176x208, N176x220, N240x320, N2, N21, OwnSizeItem,
    N3, N7, Rotateimage1, Left1, Right1, N15, N19, N9,
    N10, N11, N18, N16, Homepage1, N17, N12,
    OpenDialog1, SaveDialog1,
    // Made after every component above, so that their numbers stay.
    SizeLimit1,
    Count
};

enum class ComponentKind { Image, StatusBar, MainMenu, MenuItem, Dialog };

struct ComponentInfo {
    Component id;
    std::string_view name;
    ComponentKind kind;
    std::string_view caption;  // "-" for a separator; empty for what has no caption
};

inline constexpr std::array<ComponentInfo, static_cast<int>(Component::Count)> kComponents{{
    {Component::Image1, "Image1", ComponentKind::Image, ""},
    {Component::Image2, "Image2", ComponentKind::Image, ""},
    {Component::StatusBar1, "StatusBar1", ComponentKind::StatusBar, ""},
    {Component::MainMenu1, "MainMenu1", ComponentKind::MainMenu, ""},
    {Component::N4, "N4", ComponentKind::MenuItem, "File"},
    {Component::N5, "N5", ComponentKind::MenuItem, "Open..."},
    {Component::N20, "N20", ComponentKind::MenuItem, "AutoSave"},
    {Component::N6, "N6", ComponentKind::MenuItem, "Save As..."},
    {Component::N8, "N8", ComponentKind::MenuItem, "-"},
    {Component::N13, "N13", ComponentKind::MenuItem, "Preview..."},
    {Component::N14, "N14", ComponentKind::MenuItem, "-"},
    {Component::NextFile1, "NextFile1", ComponentKind::MenuItem, "Next File"},
    {Component::PreviousFile1, "PreviousFile1", ComponentKind::MenuItem, "Previous File"},
    {Component::N22, "N22", ComponentKind::MenuItem, "-"},
    {Component::Esc1, "Esc1", ComponentKind::MenuItem, "Exit"},
    {Component::N1, "N1", ComponentKind::MenuItem, "Size"},
    {Component::N128x128, "N128x128", ComponentKind::MenuItem, "128 x 128"},
    {Component::N120x160, "N120x160", ComponentKind::MenuItem, "120 x 160"},
    {Component::N132x176, "N132x176", ComponentKind::MenuItem, "132 x 176"},
    {Component::N176x208, "N176x208", ComponentKind::MenuItem, "176 x 208"},
    {Component::N176x220, "N176x220", ComponentKind::MenuItem, "176 x 220"},
    {Component::N240x320, "N240x320", ComponentKind::MenuItem, "240 x 320"},
    {Component::N2, "N2", ComponentKind::MenuItem, "-"},
    {Component::N21, "N21", ComponentKind::MenuItem, "Image size"},
    {Component::OwnSizeItem, "OwnSizeItem", ComponentKind::MenuItem, "Other size..."},
    {Component::N3, "N3", ComponentKind::MenuItem, "Options"},
    {Component::N7, "N7", ComponentKind::MenuItem, "Rotate frame"},
    {Component::Rotateimage1, "Rotateimage1", ComponentKind::MenuItem, "Rotate image"},
    {Component::Left1, "Left1", ComponentKind::MenuItem, "Left 90\xC2\xB0"},
    {Component::Right1, "Right1", ComponentKind::MenuItem, "Right 90\xC2\xB0"},
    {Component::N15, "N15", ComponentKind::MenuItem, "Paste from clipboard"},
    {Component::N19, "N19", ComponentKind::MenuItem, "-"},
    {Component::N9, "N9", ComponentKind::MenuItem, "Settings..."},
    {Component::N10, "N10", ComponentKind::MenuItem, "Help"},
    {Component::N11, "N11", ComponentKind::MenuItem, "View help..."},
    {Component::N18, "N18", ComponentKind::MenuItem, "-"},
    {Component::N16, "N16", ComponentKind::MenuItem, "Check for update"},
    {Component::Homepage1, "Homepage1", ComponentKind::MenuItem, "Visit home page"},
    {Component::N17, "N17", ComponentKind::MenuItem, "-"},
    {Component::N12, "N12", ComponentKind::MenuItem, "About..."},
    {Component::OpenDialog1, "OpenDialog1", ComponentKind::Dialog, ""},
    {Component::SaveDialog1, "SaveDialog1", ComponentKind::Dialog, ""},
    {Component::SizeLimit1, "SizeLimit1", ComponentKind::MenuItem, "Size limit..."},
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
inline constexpr Component kSizeEntries[] = {Component::N128x128, Component::N120x160, Component::N132x176,
                                             Component::N176x208, Component::N176x220, Component::N240x320,
                                             Component::N21,      Component::OwnSizeItem};

// The six fixed sizes of the Size menu.
struct SizePreset {
    Component entry;
    std::int32_t width, height;
};
inline constexpr SizePreset kSizePresets[] = {
    {Component::N128x128, 128, 128}, {Component::N120x160, 120, 160}, {Component::N132x176, 132, 176},
    {Component::N176x208, 176, 208}, {Component::N176x220, 176, 220}, {Component::N240x320, 240, 320},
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
static_assert(ComponentNumber(Component::N240x320) == 21);
static_assert(ComponentNumber(Component::N128x128) == 16);
static_assert(ComponentNumber(Component::OwnSizeItem) == 24);

}  // namespace kadrix
