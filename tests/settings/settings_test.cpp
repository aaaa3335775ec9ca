#include "settings/settings.h"

#include <gtest/gtest.h>

#include <map>

#include "program/state.h"
#include "support/fake_shell.h"

namespace kadrix {
namespace {

// Keys as "Section/Key".
class MapSettings : public SettingsSource {
public:
    std::map<std::string, std::string> values;
    std::optional<std::string> read(std::string_view section, std::string_view key) const override {
        const auto it = values.find(std::string(section) + "/" + std::string(key));
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

TEST(LoadSettings, ReadsEveryKeyAndAppliesTheTargetSize) {
    FakeShell shell;
    AppState s;
    s.ProgramFolder = "/opt/kadrix/";
    MapSettings source;
    source.values = {{"Directories/OpenDir", "/home/a/in/"}, {"Settings/Quality", "9"}, {"Settings/Step", "10"},
                     {"Settings/SizeX", "320"},          {"Settings/SizeY", "240"}, {"Settings/OtherX", "800"},
                     {"Settings/Check", "24"},           {"Settings/AutoFileName", "Shot"},
                     {"Settings/FCount", "12"},          {"Settings/AutoFNCheck", "0"}, {"Form Settings/Left", "40"},
                     {"Form Settings/Height", "600"}};
    LoadSettings(s, shell, source);
    EXPECT_EQ(s.OpenDir, "/home/a/in/");
    EXPECT_EQ(s.SaveDir, "/opt/kadrix/");
    EXPECT_EQ(s.LastSaveDir, "/opt/kadrix/");
    EXPECT_EQ(s.JpegQuality, 90);
    EXPECT_EQ(s.view.ScaleStep, 10);
    EXPECT_EQ(s.view.FrameWidth, 320);
    EXPECT_EQ(s.view.FrameHeight, 240);
    EXPECT_DOUBLE_EQ(s.view.AspectRatio, 0.75);
    EXPECT_EQ(shell.status[0], "Current size 320 x 240");
    EXPECT_EQ(s.OtherWidth, 800);
    EXPECT_EQ(s.OtherHeight, 480);
    EXPECT_EQ(s.CheckedSizeItem, 24);
    EXPECT_FALSE(s.ExtraCheckedItem);
    EXPECT_EQ(s.AutoFileName, "Shot");
    EXPECT_EQ(s.FileCounter, 12);
    EXPECT_FALSE(s.AutoSaveEnabled);
    EXPECT_EQ(shell.windowLeft, 40);
    EXPECT_EQ(shell.windowTop, 0);
    EXPECT_EQ(shell.windowWidth, 700);
    EXPECT_EQ(shell.windowHeight, 600);
}

TEST(LoadSettings, TheCheckKeyMovesOnlyTheCheckMark) {
    struct Case {
        const char* check;
        std::int32_t checkedSizeItem;
        std::optional<Component> extra;
    } cases[] = {
        {"-1", 21, std::nullopt},
        {"16", 16, std::nullopt},
        {"23", 23, std::nullopt},
        {"5", 5, Component::N5},     // a menu entry outside the Size menu
        {"2", 21, std::nullopt},     // the status bar is not a menu entry
        {"42", 21, std::nullopt},    // no such component
        {"-7", 21, std::nullopt},
        {"abc", 21, std::nullopt},   // not a number: the default -1
    };
    for (const auto& c : cases) {
        FakeShell shell;
        AppState s;
        MapSettings source;
        source.values = {{"Settings/Check", c.check}};
        LoadSettings(s, shell, source);
        EXPECT_EQ(s.CheckedSizeItem, c.checkedSizeItem) << c.check;
        EXPECT_EQ(s.ExtraCheckedItem, c.extra) << c.check;
        EXPECT_EQ(s.TargetWidth, 240) << c.check;
    }
}

}  // namespace
}  // namespace kadrix
