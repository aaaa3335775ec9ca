#include "settings/settings.h"
#include "settings/settings_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>
#include <fstream>
#include <sstream>

#include "base/error.h"
#include "base/file_bytes.h"
#include "program/setting_table.h"
#include "program/state.h"
#include "settings/ini_file.h"
#include "view/zoom.h"
#include "support/scratch_folder.h"
#include "support/started_state.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

// The bytes are taken as they are, with no translation of line ends, so that "\r\n" and NULs in a
// file can be compared with the text expected.
std::string FileText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The sixteen keys and the later ones as a first close writes them without a
// settings file.
const std::string kFreshFile =
    "[Directories]\r\nOpenDir=/opt/kadrix/\r\nSaveDir=/opt/kadrix/\r\n"
    "[Settings]\r\nQuality=7\r\nStep=5\r\nSizeX=240\r\nSizeY=320\r\nOtherX=640\r\nOtherY=480\r\nCheck=21\r\n"
    "AutoFileName=Photo\r\nFCount=0\r\nAutoFNCheck=1\r\nSizeLimit=0\r\nSizeLimitKB=50\r\nUpright=1\r\nPreload=1\r\n"
    "FitOnOpen=0\r\nMoreSizes=\r\n[Form Settings]\r\nLeft=0\r\nTop=0\r\nWidth=700\r\nHeight=500\r\n";

// One text holds an example of each rule. [Other] stands between two sections whose names differ
// only in case, so Quality must give 3 or 9 by section, and the Step=20 of the second [SETTINGS]
// must not be found: sections of one name are not merged. A value of 3000 characters is cut to its
// first 2047.
TEST(IniFile, ReadsByTheFileRules) {
    const IniFile file(
        "; a comment\r\n"
        "[settings]\r\n"
        "  Quality  =  \"3\"  \r\n"
        "Name='Shot'\n"
        "Mixed=\"a'\r\n"
        "Empty=\r\n"
        "Quoted=\"\"\r\n"
        "Inner = a = b\r\n"
        "Long=" + std::string(3000, 'x') + "\r\n"
        "[Other]\r\nQuality=9\r\n"
        "[SETTINGS]\r\nStep=20\r\n");
    // The optional keeps an absent key (nullopt) apart from one that is present and empty. The
    // loader relies on it: "AutoFileName=" gives no base name, while a missing AutoFileName gives
    // "Photo".
    struct Case { const char* section; const char* key; std::optional<std::string> value; } cases[] = {
        {"Settings", "QUALITY", "3"},       // names without case, blanks and one pair of quotes dropped
        {"Settings", "Name", "Shot"},       // single quotes, a line ending in LF alone
        {"Settings", "Mixed", "\"a'"},      // quotes that do not match stay
        {"Settings", "Empty", ""},          // present and empty is not absent
        {"Settings", "Quoted", ""},
        {"Settings", "Inner", "a = b"},     // the first "=" splits
        {"Settings", "Long", std::string(2047, 'x')},
        {"Other", "Quality", "9"},
        {"Settings", "Step", std::nullopt}, // only the first section of a name counts
        {"Settings", "Missing", std::nullopt},
        {"Missing", "Quality", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(file.read(c.section, c.key), c.value) << c.section << "/" << c.key;
}

TEST(IniFile, AValueEndsAtItsFirstNul) {
    using namespace std::string_literals;
    // The suffix s covers the whole joined literal, so the string keeps its embedded NULs. Passed
    // on as a const char*, the text would end at the first one, after "Plain=ab".
    const IniFile file("[S]\r\nPlain=ab\0cd\r\nQuoted=\"ab\0cd\"\r\nFirst=\0cd\r\nBlank=ab \0 cd\r\nTwo=a\0b\0c\r\n"
                       "Long="s + std::string(3000, 'x') + "\0cd\r\nAfter=1\r\n"s);
    // The order of the steps shows in the results. For Quoted, cutting at the NUL before taking
    // off the quotes would leave a lone opening quote before ab. For Long, the limit of 2047 falls
    // before the NUL at 3000, so the limit decides.
    struct Case { const char* key; std::string value; } cases[] = {
        {"Plain", "ab"},
        {"Quoted", "ab"},   // the quotes around the whole value are removed first
        {"First", ""},      // present and empty
        {"Blank", "ab "},   // blanks are dropped at the line's end, not before the NUL
        {"Two", "a"},
        {"Long", std::string(2047, 'x')},
        {"After", "1"},     // the next line is read as usual
    };
    for (const auto& c : cases) EXPECT_EQ(file.read("S", c.key), c.value) << c.key;
}

// A write may touch one line and nothing else: LF line ends, notes, blank lines and a missing line
// end at the very end of the file all stay. The line written takes the key as the caller spells it
// and ends in CRLF, whatever stood there before.
TEST(IniFile, WritingChangesOnlyTheKeyLine) {
    // In the first row "Y = 2 " with its LF becomes "y=9" with CRLF, while the z=3 of [B] keeps
    // its missing line end. In the second the new key goes before the blank line that parts the
    // sections. In the third "[A]" has no line end, so it gets one before the key is added;
    // without it the two would run together.
    struct Case { const char* why; const char* in; const char* section; const char* key; const char* value; const char* out; } cases[] = {
        {"replaced where it stands", "[A]\nx=1\r\n; note\r\nY = 2 \n[B]\r\nz=3", "a", "y", "9",
         "[A]\nx=1\r\n; note\r\ny=9\r\n[B]\r\nz=3"},
        {"added after the section's last entry", "[A]\r\nx=1\r\n\r\n[B]\r\n", "A", "y", "2",
         "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\n"},
        {"added to an empty last section", "[B]\r\nz=3\r\n[A]", "A", "y", "2", "[B]\r\nz=3\r\n[A]\r\ny=2\r\n"},
        {"a new section at the end", "junk without end", "S", "k", "v", "junk without end\r\n[S]\r\nk=v\r\n"},
        {"a new file", "", "S", "k", "", "[S]\r\nk=\r\n"},
        {"values are written as they are", "", "S", "k", " \"q\" ", "[S]\r\nk= \"q\" \r\n"},
    };
    for (const auto& c : cases) {
        IniFile file(c.in);
        file.write(c.section, c.key, c.value);
        EXPECT_EQ(file.text(), c.out) << c.why;
    }
}

// The line goes together with its line end, so no blank line is left. The y=3 in [B] stays, since
// the search ends where the next section starts. Removing a key or section that is not there
// leaves the text as it was, so a caller need not look first.
TEST(IniFile, RemovingTakesOutOnlyTheKeysLine) {
    struct Case { const char* in; const char* section; const char* key; const char* out; } cases[] = {
        {"[A]\r\nx=1\r\n; note\r\nY = 2 \n[B]\r\ny=3", "a", "y", "[A]\r\nx=1\r\n; note\r\n[B]\r\ny=3"},
        {"[A]\r\nx=1\r\n", "A", "z", "[A]\r\nx=1\r\n"},  // no such key
        {"[B]\r\nx=1\r\n", "A", "x", "[B]\r\nx=1\r\n"},  // no such section
    };
    for (const auto& c : cases) {
        IniFile file(c.in);
        file.remove(c.section, c.key);
        EXPECT_EQ(file.text(), c.out) << c.in;
    }
}

// The mark comes before the "[" of the first header. If it were not skipped, that line would not
// be taken for a header and the keys of the first section would be lost.
TEST(IniFile, AByteOrderMarkAtTheStartIsSkippedAndKept) {
    const std::string mark = "\xEF\xBB\xBF";
    // The x after \xBF is no hex digit, so the escape ends there; a letter from a to f in its
    // place would be drawn into the escape.
    const IniFile file(mark + "[Settings]\r\nQuality=3\r\n[Other]\r\nKey=\xEF\xBB\xBFx\r\n");
    EXPECT_EQ(file.read("Settings", "Quality"), "3");
    EXPECT_EQ(file.read("Other", "Key"), "\xEF\xBB\xBFx");  // only the file's start holds a mark
    EXPECT_EQ(file.text(), mark + "[Settings]\r\nQuality=3\r\n[Other]\r\nKey=\xEF\xBB\xBFx\r\n");

    // The third row has x=1 before any header: it belongs to no section, so [A] is added at the
    // end instead of x being replaced. A file of the mark alone counts as empty, and the new
    // header follows the mark directly, with no line end between them.
    struct Case { const char* why; std::string in; const char* section; const char* key; std::string out; } cases[] = {
        {"a key of the first section replaced", mark + "[A]\nx=1\n", "A", "x", mark + "[A]\nx=2\r\n"},
        {"a key added to the first section", mark + "[A]\r\ny=1\r\n", "a", "x", mark + "[A]\r\ny=1\r\nx=2\r\n"},
        {"a key before any section stays", mark + "x=1\r\n", "A", "x", mark + "x=1\r\n[A]\r\nx=2\r\n"},
        {"the mark alone", mark, "A", "x", mark + "[A]\r\nx=2\r\n"},
        {"no mark, none added", "[A]\r\n", "A", "x", "[A]\r\nx=2\r\n"},
    };
    for (const auto& c : cases) {
        IniFile edited(c.in);
        edited.write(c.section, c.key, "2");
        EXPECT_EQ(edited.text(), c.out) << c.why;
    }
}

// The settings read into and written from the parts of the state the file holds.
void Load(StartedState& s, const IniFile& file, const std::string& defaultFolder) {
    AppState& st = s.state;
    // The shell fills two parameters; the tests later read the status panel and the window's place
    // that the load gave it.
    LoadSettings(st.target, st.view, st.output, st.reading, st.dialogs, s.shell, s.shell, file, defaultFolder);
}
// The state is taken as const, so a save cannot change it. A file that cannot be written comes out
// as a UserError, which the tests below catch.
void Save(StartedState& s, const SettingsPlace& place) {
    const AppState& st = s.state;
    SaveSettings(st.target, st.view, st.output, st.reading, st.dialogs, s.shell, place);
}

// Loads in its constructor, so that one expression leads from a text to the state it gives. No
// file is read, and a folder key missing from the text gets /opt/kadrix/.
struct Loaded : StartedState {
    explicit Loaded(const std::string& text) { Load(*this, IniFile(text), "/opt/kadrix/"); }
};

TEST(LoadSettings, WithoutAFileEveryKeyTakesItsDefault) {
    Loaded l("");
    const AppState& s = l.state;
    EXPECT_EQ(s.dialogs.OpenDir, "/opt/kadrix/");
    EXPECT_EQ(s.dialogs.SaveDir, "/opt/kadrix/");
    EXPECT_EQ(s.dialogs.LastSaveDir, "/opt/kadrix/");
    // The file holds the quality as 1 to 10 and the state holds ten times that, so the default 7
    // becomes 70.
    EXPECT_EQ(s.output.JpegQuality, 70);
    EXPECT_EQ(s.view.ScaleStep, 5);
    // One half of the size is checked in target and the other in view, since loading the target
    // size sets the frame as well.
    EXPECT_EQ(s.target.Width, 240);
    EXPECT_EQ(s.view.FrameHeight, 320);
    EXPECT_EQ(s.target.OtherWidth, 640);
    EXPECT_EQ(s.target.OtherHeight, 480);
    EXPECT_EQ(s.target.CheckedSizeItem, 21);
    EXPECT_EQ(s.output.AutoFileName, "Photo");
    EXPECT_EQ(s.output.FileCounter, 0);
    EXPECT_TRUE(s.output.AutoSaveEnabled);
    EXPECT_EQ(l.shell.status[0], "Current size 240 x 320");
    EXPECT_EQ(std::vector<int>({l.shell.windowLeft, l.shell.windowTop, l.shell.windowWidth, l.shell.windowHeight}),
              std::vector<int>({0, 0, 700, 500}));
}

TEST(LoadSettings, ReadsEveryKeyAndAppliesTheTargetSize) {
    // Numbers may be quoted or hexadecimal: "3" gives quality 30, $A gives step 10, and 0xDC gives
    // 13 * 16 + 12 = 220. SaveDir, OtherY and others are left out to show that defaults apply key
    // by key and not to the file as a whole.
    Loaded l("[Directories]\r\nOpenDir=/home/a/in/\r\n[Settings]\r\nQuality=\"3\"\r\nStep=$A\r\nSizeX=176\r\n"
             "SizeY=0xDC\r\nOtherX=800\r\nCheck=20\r\nAutoFileName=\r\nFCount=41\r\nAutoFNCheck=2\r\n"
             "[Form Settings]\r\nLeft=40\r\nHeight=600\r\n");
    const AppState& s = l.state;
    EXPECT_EQ(s.dialogs.OpenDir, "/home/a/in/");
    EXPECT_EQ(s.dialogs.SaveDir, "/opt/kadrix/");
    EXPECT_EQ(s.output.JpegQuality, 30);
    EXPECT_EQ(s.view.ScaleStep, 10);
    EXPECT_EQ(s.view.FrameWidth, 176);
    EXPECT_EQ(s.view.FrameHeight, 220);
    // Height over width, 220 / 176 = 1.25; a ratio left over from the default size would be 320 /
    // 240.
    EXPECT_DOUBLE_EQ(s.view.AspectRatio, 220.0 / 176.0);
    EXPECT_EQ(l.shell.status[0], "Current size 176 x 220");
    EXPECT_EQ(s.target.OtherWidth, 800);
    EXPECT_EQ(s.target.OtherHeight, 480);
    EXPECT_EQ(s.target.CheckedSizeItem, 20);
    EXPECT_EQ(s.output.AutoFileName, "");  // present and empty: no base name
    EXPECT_EQ(s.output.FileCounter, 41);
    EXPECT_TRUE(s.output.AutoSaveEnabled);
    EXPECT_EQ(l.shell.windowLeft, 40);
    EXPECT_EQ(l.shell.windowHeight, 600);
}

TEST(LoadSettings, AnAutoFileNameWithANulIsReadUpToIt) {
    using namespace std::string_literals;
    ScratchFolder folder("nul");
    // FCount stands after the line with the NUL, so its 7 shows that the NUL ends one value and
    // not the whole text.
    Loaded l("[Settings]\r\nAutoFileName=ab\0cd\r\nFCount=7\r\n"s);
    EXPECT_EQ(l.state.output.AutoFileName, "ab");
    EXPECT_EQ(l.state.output.FileCounter, 7);
    // AutoSave then names its file from the name read and the counter.
    l.show(Picture(300, 400, MakePixel(1, 2, 3)));
    // AutoSave writes to LastSaveDir, which the load set to /opt/kadrix/. It has to be changed
    // after the load and before the run, or the picture would go there.
    l.state.dialogs.LastSaveDir = folder.dir();
    l.app.Run(Component::AutoSave);
    EXPECT_TRUE(l.shell.boxes.empty());
    // The name is the base name and the counter filled up to three digits: ab and 7 give
    // ab007.jpg. The single entry checked next shows that nothing else was left in the folder.
    EXPECT_TRUE(fs::is_regular_file(folder.path("ab007.jpg")));
    EXPECT_EQ(folder.entries(), 1u);
}

// AutoSave writes <name><counter>.jpg into the save folder: a name that could
// lead elsewhere is no name, and the default stays.
TEST(LoadSettings, AnAutoFileNameLeadingOutOfTheSaveFolderTakesTheDefault) {
    struct Case { const char* name; const char* want; } cases[] = {
        {"../../escape", "Photo"},  // two folders up
        {"sub/Shot", "Photo"},      // into a folder below
        {"/tmp/Shot", "Photo"},     // anywhere at all
        {"Shot/", "Photo"},
        {"..", "Photo"},
        {"..Shot", "Photo"},        // begins as the parent does
        {".", "Photo"},
        {".Shot", ".Shot"},         // a hidden file of the folder: taken
        {"Shot..", "Shot.."},       // ".." inside a name leads nowhere
        {"a..b", "a..b"},
    };
    for (const auto& c : cases) {
        Loaded l(std::string("[Settings]\r\nAutoFileName=") + c.name + "\r\n");
        EXPECT_EQ(l.state.output.AutoFileName, c.want) << c.name;
    }
}

// Three things can happen to a poor value. A number outside the range goes to the nearer end, so
// Quality=11 counts as 10 and gives 100. Text that is no number gives the default, so
// Quality=letters gives 70. Check has a set of values instead of a range, so a number outside the
// set gives the default 21 and not a neighbour: 24 is taken, 22 is not.
TEST(LoadSettings, ValuesOutsideTheirRangesTakeTheNearestSoundOne) {
    // The getter lets one table check different fields. Each line is loaded on its own, so no
    // other key of the file can sway the result.
    struct Case { const char* line; std::function<std::int32_t(const AppState&)> get; std::int32_t want; } cases[] = {
        {"Quality=11", [](const AppState& s) { return s.output.JpegQuality; }, 100},
        {"Quality=0", [](const AppState& s) { return s.output.JpegQuality; }, 10},
        {"Quality=letters", [](const AppState& s) { return s.output.JpegQuality; }, 70},
        {"Step=2147483647", [](const AppState& s) { return s.view.ScaleStep; }, 20},
        {"Step=-3", [](const AppState& s) { return s.view.ScaleStep; }, 1},
        {"Step=", [](const AppState& s) { return s.view.ScaleStep; }, 5},
        {"SizeX=0", [](const AppState& s) { return s.target.Width; }, 1},
        {"OtherY=-480", [](const AppState& s) { return s.target.OtherHeight; }, 1},
        {"FCount=-5", [](const AppState& s) { return s.output.FileCounter; }, 0},
        {"FCount=2147483647", [](const AppState& s) { return s.output.FileCounter; }, 2147483647},
        // Only a Size entry takes the check mark.
        {"Check=-1", [](const AppState& s) { return s.target.CheckedSizeItem; }, 21},
        {"Check=24", [](const AppState& s) { return s.target.CheckedSizeItem; }, 24},
        {"Check=5", [](const AppState& s) { return s.target.CheckedSizeItem; }, 21},
        {"Check=22", [](const AppState& s) { return s.target.CheckedSizeItem; }, 21},
        {"Check=42", [](const AppState& s) { return s.target.CheckedSizeItem; }, 21},
    };
    for (const auto& c : cases) {
        Loaded l(std::string("[Settings]\r\n") + c.line + "\r\n");
        EXPECT_EQ(c.get(l.state), c.want) << c.line;
    }
}

TEST(LoadSettings, TheSizeLimitsKeysAreReadAfterTheOthersAndMayBeAbsent) {
    // The limit in KB is held to 1 to 100000 whether or not the switch is on: 0 becomes 1, and
    // 999999 becomes 100000 even though "x" leaves the switch off. The two keys are judged apart,
    // so a bad one does not spoil the other.
    struct Case { const char* lines; SizeLimitSetting want; } cases[] = {
        {"", {false, 50}},
        {"SizeLimit=1\r\nSizeLimitKB=20\r\n", {true, 20}},
        {"SizeLimit=2\r\nSizeLimitKB=0\r\n", {true, 1}},
        {"SizeLimit=x\r\nSizeLimitKB=999999\r\n", {false, 100000}},
    };
    for (const auto& c : cases) {
        Loaded l(std::string("[Settings]\r\n") + c.lines);
        EXPECT_EQ(l.state.output.SizeLimit, c.want) << c.lines;
        EXPECT_EQ(l.state.output.JpegQuality, 70) << c.lines;
    }
}

// Upright and Preload are on and FitOnOpen off without a value; any number
// but 0 is on, anything else keeps the default.
TEST(LoadSettings, TheReadingSwitchesTakeAnyNumberButZeroAsOn) {
    // The word "on" is no number, so FitOnOpen=on stays off, its default, while -3 turns it on. In
    // the same way Upright=x stays on.
    struct Case { const char* lines; bool upright, preload, fitOnOpen; } cases[] = {
        {"", true, true, false},
        {"Upright=0\r\n", false, true, false},
        {"Preload=0\r\n", true, false, false},
        {"Upright=x\r\nPreload=7\r\n", true, true, false},
        {"FitOnOpen=1\r\n", true, true, true},
        {"FitOnOpen=-3\r\n", true, true, true},
        {"FitOnOpen=on\r\n", true, true, false},
    };
    for (const auto& c : cases) {
        Loaded l(std::string("[Settings]\r\n") + c.lines);
        EXPECT_EQ(l.state.reading.Upright, c.upright) << c.lines;
        EXPECT_EQ(l.state.reading.Preload, c.preload) << c.lines;
        EXPECT_EQ(l.state.reading.FitOnOpen, c.fitOnOpen) << c.lines;
    }
}

TEST(LoadSettings, MoreSizesReadsTheSizesAndLeavesOutWhatIsNone) {
    // In the third row an entry that is not taken is passed over without ending the list. What
    // goes is the empty entry, "big", the second 480x640, the 9x12 with a blank before it, the
    // width of 0 and the width of 65501; 480x640 and 3x4 remain in their order. The square 128x128
    // is read although the target is 240 x 320: the shape is not checked here.
    struct Case { const char* lines; std::vector<OutputSize> sizes; } cases[] = {
        {"", {}},
        {"MoreSizes=480x640,720x960\r\n", {{480, 640}, {720, 960}}},
        {"MoreSizes=480x640,,big,480x640, 9x12,0x5,65501x1,3x4\r\n", {{480, 640}, {3, 4}}},
        {"MoreSizes=\"128x128\"\r\n", {{128, 128}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Loaded(std::string("[Settings]\r\n") + c.lines).state.output.MoreSizes, c.sizes) << c.lines;
}

// Open Recent's files: [Recent] File1 (the latest) to File10, written as the
// folders are; keys past the list go, so a cleared list stays cleared.
TEST(SaveSettings, TheRecentFilesAreReadAndWrittenBackAsFile1ToFile10) {
    // The empty File2 and the repeated File4 are left out and File11 is past the last key read, so
    // the list closes up to two files, the earlier place of a repeated one being kept.
    Loaded l("[Recent]\r\nFile1=/a/x.jpg\r\nFile2=\r\nFile3=/b/y.png\r\nFile4=/a/x.jpg\r\nFile11=/c/z.jpg\r\n");
    EXPECT_EQ(l.state.dialogs.RecentFiles, (std::vector<std::string>{"/a/x.jpg", "/b/y.png"}));
    // Starts with three files and stores two, so File3 has to be removed and not just left alone;
    // otherwise the next start would bring /old3.jpg back.
    IniFile file("[Recent]\r\nFile1=/old.jpg\r\nFile2=/old2.jpg\r\nFile3=/old3.jpg\r\n");
    l.state.dialogs.RecentFiles = {"/new/a b.jpg", "/new/c.jpg"};
    const AppState& st = l.state;
    // StoreSettings edits the IniFile in memory, so what it did can be read back at once without a
    // file on disk.
    StoreSettings(st.target, st.view, st.output, st.reading, st.dialogs, l.shell, file);
    EXPECT_EQ(file.read("Recent", "File1"), "/new/a b.jpg");
    EXPECT_EQ(file.read("Recent", "File2"), "/new/c.jpg");
    EXPECT_EQ(file.read("Recent", "File3"), std::nullopt);
    EXPECT_EQ(Loaded(file.text()).state.dialogs.RecentFiles, st.dialogs.RecentFiles);

    l.state.dialogs.RecentFiles.clear();
    StoreSettings(st.target, st.view, st.output, st.reading, st.dialogs, l.shell, file);
    EXPECT_EQ(file.read("Recent", "File1"), std::nullopt);
    EXPECT_EQ(file.read("Recent", "File2"), std::nullopt);
    IniFile none;
    StoreSettings(st.target, st.view, st.output, st.reading, st.dialogs, l.shell, none);
    EXPECT_EQ(none.text().find("[Recent]"), std::string::npos);  // no section for no files
}

// A window that overlaps some screen, even by a strip, stays where it is. One that overlaps none
// goes to the top left of the first screen in the list, with its width and height cut to that
// screen.
TEST(KeepOnScreen, AWindowOffEveryScreenMovesOntoThePrimaryOne) {
    const std::vector<ScreenRect> screens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    // The second window covers 200 x 124 pixels of the second screen, which ends at 3200 and 1024.
    // The third reaches down to -400 + 500 = 100, so it is still in sight. In the last row left +
    // width is 2147485000, above the largest 32-bit number 2147483647; a 32-bit sum would wrap to
    // a negative right edge.
    struct Case { ScreenRect in, out; } cases[] = {
        {{100, 100, 700, 500}, {100, 100, 700, 500}},
        {{3000, 900, 700, 500}, {3000, 900, 700, 500}},     // on the second screen
        {{1900, -400, 700, 500}, {1900, -400, 700, 500}},   // partly on a screen
        {{5000, 2000, 700, 500}, {0, 0, 700, 500}},         // a monitor since unplugged
        {{-9000, 0, 4000, 3000}, {0, 0, 1920, 1080}},       // larger than the primary screen
        {{2147483000, 0, 2000, 10}, {0, 0, 1920, 10}},      // no overflow at the far end
    };
    for (const auto& c : cases) EXPECT_EQ(KeepOnScreen(c.in, screens), c.out) << c.in.left << "," << c.in.top;
    // With no screens known there is nowhere to move the window, so it is given back unchanged.
    EXPECT_EQ(KeepOnScreen({5000, 0, 10, 10}, {}), (ScreenRect{5000, 0, 10, 10}));
}

TEST(SaveSettings, AFirstCloseWritesTheSixteenKeysInTableOrder) {
    ScratchFolder folder("settings");
    StartedState s;
    // The empty IniFile fills the state with the defaults, and the save then writes each of them
    // out, so the file shows every key even if the user changed nothing.
    Load(s, IniFile(), "/opt/kadrix/");
    Save(s, {folder.path("set.ini"), "/opt/kadrix/"});
    EXPECT_EQ(FileText(folder.path("set.ini")), kFreshFile);
}

// A value for a row that is not its default and, for a number, differs from
// every other row's: the index of the row in the table added to its default.
template <class V>
std::string OwnValue(const NumberSetting<V>& row, int index) {
    // The clamp keeps the value inside the row's range; one outside would be changed by the load
    // and come back different. Step, the fourth row with default 5, gets 5 + 4 = 9.
    std::int32_t value = std::clamp(row.fallback + index, row.low, row.high);
    // A row with accepts takes certain values only, so the index is not used: the search goes up
    // from the default to the first value accepted. Such a row needs an accepted value above its
    // default, or the loop would not end.
    if (row.accepts != nullptr)
        for (value = row.fallback + 1; !row.accepts(value);) ++value;
    return std::to_string(value);
}
// A switch has no third value, so it gets the opposite of its default. A row left out of the load
// would be written back as the default and differ.
template <class V>
std::string OwnValue(const SwitchSetting<V>& row, int) { return row.fallback ? "0" : "1"; }
template <class V>
std::string OwnValue(const TextSetting<V>&, int index) { return "name" + std::to_string(index); }
// The index becomes the width of a second size. It starts at 1, so the width is never 0, which the
// load would leave out.
template <class V>
std::string OwnValue(const SizeListSetting<V>&, int index) { return "480x640," + std::to_string(index) + "x1"; }
// The value ends in a slash, as folders are written, so that it comes back unchanged.
template <class V>
std::string OwnValue(const FolderSetting<V>&, int index) { return "/folder" + std::to_string(index) + "/"; }

// Each row of the table, given a value of its own in the file, is read into the
// state and written back as it was: a row read into or written from another
// row's value, or left out of either, shows here.
TEST(SettingTable, EveryRowIsReadAndWrittenBackThroughItsOwnValue) {
    IniFile file;
    int index = 0;
    // The comma fold runs from left to right, so the rows are numbered from 1 and written in table
    // order. The comparison at the end takes the whole text and thus checks that the store keeps
    // this order too.
    std::apply([&](const auto&... row) { (file.write(row.section, row.key, OwnValue(row, ++index)), ...); },
               kSettingRows);

    StartedState s;
    Load(s, file, "/opt/kadrix/");
    // The shell keeps the place it was told to take apart from window, the place it reports, and a
    // store writes the latter. Without this copy the four window rows would come back with values
    // that were not loaded.
    s.shell.window = {s.shell.windowLeft, s.shell.windowTop, s.shell.windowWidth, s.shell.windowHeight};
    IniFile stored;
    const AppState& st = s.state;
    StoreSettings(st.target, st.view, st.output, st.reading, st.dialogs, s.shell, stored);
    EXPECT_EQ(stored.text(), file.text());
}

TEST(SaveSettings, WritesBackWhatWasUsedAndKeepsEveryOtherLine) {
    ScratchFolder folder("settings");
    const SettingsPlace place{folder.path("set.ini"), "/opt/kadrix/"};
    // The text mixes what must stay with what is rewritten. [settings] keeps its spelling and its
    // own key order, and Unknown=1 keeps its LF. Values come back in plain form: $A as 10, "3" as
    // 3, AutoFNCheck 2 as 1, and Check -1 as the default 21. Missing keys follow the section's
    // last entry, and missing sections go to the end of the file.
    std::ofstream(place.path, std::ios::binary)
        << "; mine\r\n[Mine]\r\nKey = kept \r\n\r\n[settings]\r\nStep=$A\r\nQuality=\"3\"\r\nAutoFNCheck=2\r\n"
           "Check=-1\r\nUnknown=1\n";
    StartedState s;
    Load(s, ReadSettingsFile(place), place.defaultFolder);
    // SaveDir is written from LastSaveDir, and OpenDir from the folder of OpenDialogFileName, so
    // both folders follow what was used and not what was loaded.
    s.state.dialogs.LastSaveDir = "/home/a/out/";       // an AutoSave went there
    s.state.dialogs.OpenDialogFileName = "/home/a/in/p.jpg";
    s.state.output.FileCounter = 42;
    s.shell.window = {-20, 30, 800, 640};
    Save(s, place);
    EXPECT_EQ(FileText(place.path),
              "; mine\r\n[Mine]\r\nKey = kept \r\n\r\n[settings]\r\nStep=10\r\nQuality=3\r\nAutoFNCheck=1\r\n"
              "Check=21\r\nUnknown=1\nSizeX=240\r\nSizeY=320\r\nOtherX=640\r\nOtherY=480\r\nAutoFileName=Photo\r\n"
              "FCount=42\r\nSizeLimit=0\r\nSizeLimitKB=50\r\nUpright=1\r\nPreload=1\r\nFitOnOpen=0\r\nMoreSizes=\r\n"
              "[Directories]\r\nOpenDir=/home/a/in/\r\nSaveDir=/home/a/out/\r\n"
              "[Form Settings]\r\nLeft=-20\r\nTop=30\r\nWidth=800\r\nHeight=640\r\n");
}

TEST(SaveSettings, AFileStartingWithAByteOrderMarkIsReadAndWrittenBackWithIt) {
    ScratchFolder folder("mark");
    const SettingsPlace place{folder.path("set.ini"), "/opt/kadrix/"};
    const std::string mark = "\xEF\xBB\xBF";
    std::ofstream(place.path, std::ios::binary) << mark << "[Settings]\r\nSizeX=100\r\nFCount=3\r\n; mine\r\n";
    StartedState s;
    Load(s, ReadSettingsFile(place), place.defaultFolder);
    EXPECT_EQ(s.state.target.Width, 100);
    EXPECT_EQ(s.state.output.FileCounter, 3);
    s.state.output.FileCounter = 4;
    Save(s, place);
    const std::string text = FileText(place.path);
    // SizeX and FCount stay on their lines, with 3 turned into 4, and the keys the file lacked
    // start after the note, the section's last line.
    EXPECT_TRUE(text.starts_with(mark + "[Settings]\r\nSizeX=100\r\nFCount=4\r\n; mine\r\nQuality=7\r\n")) << text;
    // The mark takes bytes 0 to 2 and the header starts at 3, so a search from 4 passes it and
    // finds only a second one. The search for the mark starts at 1 for the same reason.
    EXPECT_EQ(text.find("[Settings]", 4), std::string::npos) << text;  // one section, not a second
    EXPECT_EQ(text.find(mark, 1), std::string::npos) << text;
}

TEST(SaveSettings, OpenDirIsTheFolderOfTheLastFileOpenedMadeAbsolute) {
    ScratchFolder folder("settings");
    const SettingsPlace place{folder.path("set.ini"), "/opt/kadrix/"};
    // A relative folder in the file would mean another place when the program is next started from
    // elsewhere, so "p.jpg" is stored with the current folder in full.
    struct Case { const char* opened; std::string openDir; } cases[] = {
        {"", "/opt/kadrix/"},  // nothing opened (a paste at most): the folder read
        {"/data/p.jpg", "/data/"},
        {"p.jpg", fs::current_path().string() + "/"},  // a relative name from the command line
    };
    for (const auto& c : cases) {
        StartedState s;
        // Loaded from an empty IniFile and not from the file the row before saved, so each row
        // starts with OpenDir at /opt/kadrix/.
        Load(s, IniFile(), place.defaultFolder);
        s.state.dialogs.OpenDialogFileName = c.opened;
        Save(s, place);
        EXPECT_EQ(ReadSettingsFile(place).read("Directories", "OpenDir"), c.openDir) << c.opened;
    }
}

TEST(SaveSettings, AFailedWriteIsReportedWithThePathAndTheOldFileStays) {
    ScratchFolder folder("settings");
    const SettingsPlace place{folder.path("set.ini"), "/opt/kadrix/"};
    std::ofstream(place.path, std::ios::binary) << "[Mine]\r\nKey=1\r\n";
    // A folder where the file should be: it cannot be replaced.
    const SettingsPlace blocked{folder.path("dir"), "/opt/kadrix/"};
    // A directory can be neither opened for writing nor replaced by a plain file, not even by
    // root, so the failure does not depend on who runs the test.
    fs::create_directory(blocked.path);
    StartedState s;
    // The line after the save is reached only when nothing was thrown. An exception of another
    // type is not caught here and fails the test by itself.
    try {
        Save(s, blocked);
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + blocked.path);
    }
    EXPECT_EQ(FileText(place.path), "[Mine]\r\nKey=1\r\n");
}

// Opening a FIFO to read waits until somebody opens it to write, so a plain open would hang the
// start of the program. It is read as no file, which gives the default width 240, and the save
// must fail, since putting a file in its place would remove the FIFO.
TEST(SaveSettings, ASettingsFileThatIsAFifoIsNeitherWaitedOnNorReplaced) {
    ScratchFolder folder("settings");
    const SettingsPlace place{folder.fifo("set.ini"), "/opt/kadrix/"};
    StartedState s;
    Load(s, ReadSettingsFile(place), place.defaultFolder);  // read as no file
    EXPECT_EQ(s.state.target.Width, 240);
    try {
        Save(s, place);
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + place.path);
    }
    EXPECT_TRUE(fs::is_fifo(place.path));
}

// A file taken for no file still holds somebody's data, so a save must not write over it; it fails
// with an error instead. The two rows stand on either side of the limit: a file of exactly
// kMaxSettingsFileBytes is read, one byte more is not.
TEST(SaveSettings, AFileLargerThanSettingsCanBeIsReadAsNoFileAndLeftAsItIs) {
    ScratchFolder folder("large");
    const SettingsPlace place{folder.path("set.ini"), "/opt/kadrix/"};
    const std::string start = "[Settings]\r\nSizeX=100\r\n";
    struct Case { std::uint64_t size; std::int32_t width; bool saved; } cases[] = {
        {kMaxSettingsFileBytes, 100, true},        // the largest file read; the rest of it NUL bytes
        {kMaxSettingsFileBytes + 1, 240, false},   // taken for no file, and not replaced
    };
    for (const auto& c : cases) {
        std::ofstream(place.path, std::ios::binary | std::ios::trunc) << start;
        // The bytes added read as NULs, so the text in front keeps its meaning, and the file
        // reaches its size without being written out.
        fs::resize_file(place.path, c.size);  // sparse: no disk space taken
        StartedState s;
        Load(s, ReadSettingsFile(place), place.defaultFolder);
        EXPECT_EQ(s.state.target.Width, c.width) << c.size;
        // Gives the save something new to write, so that the file shows whether it was written.
        s.state.output.FileCounter = 5;
        if (c.saved) {
            EXPECT_NO_THROW(Save(s, place)) << c.size;
            EXPECT_NE(FileText(place.path).find("\r\nFCount=5\r\n"), std::string::npos);
            continue;
        }
        try {
            Save(s, place);
            ADD_FAILURE() << "no error";
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + place.path);
        }
        EXPECT_EQ(fs::file_size(place.path), c.size);
        // One byte more than the text is compared: a NUL there shows that no key was added behind
        // it. The NUL is added as a char, since a string "\0" would add nothing.
        EXPECT_EQ(FileText(place.path).substr(0, start.size() + 1), start + '\0');
    }
}

TEST(LocateSettings, BesideAWritableProgramElseInTheUsersConfigFolder) {
    ScratchFolder folder("place");
    const std::string program = folder.dir() + "bin/";
    const std::string home = folder.dir() + "home";
    fs::create_directories(program);
    fs::create_directories(home + "/Bilder");
    fs::create_directories(home + "/.config");
    std::ofstream(home + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    // Static, so that the lambda below can use them without a capture and the pointers it returns
    // stay valid. The values are assigned apart from the declaration because a static is
    // initialised only once, even if the test runs again in the same process.
    static std::string homeValue, configValue;
    homeValue = home;
    configValue.clear();
    // Takes the place of the real environment, so the result does not depend on who runs the test.
    // An empty configValue counts as a variable that is not set.
    const auto env = [](const char* name) -> const char* {
        if (std::string_view(name) == "HOME") return homeValue.c_str();
        if (std::string_view(name) == "XDG_CONFIG_HOME") return configValue.empty() ? nullptr : configValue.c_str();
        return nullptr;
    };
    const SettingsPlace portable = LocateSettings(program, env);
    EXPECT_EQ(portable.path, program + "set.ini");
    EXPECT_EQ(portable.defaultFolder, program);

    // An installed program: its folder is not the user's to write. Root may write
    // anywhere, so the test takes a folder that does not exist.
    const std::string installed = folder.dir() + "usr/bin/";
    const SettingsPlace user = LocateSettings(installed, env);
    EXPECT_EQ(user.path, home + "/.config/kadrix/set.ini");
    // The folder comes from the XDG_PICTURES_DIR line of user-dirs.dirs, past a note and another
    // key, with $HOME filled in and a slash added.
    EXPECT_EQ(user.defaultFolder, home + "/Bilder/");

    // XDG_CONFIG_HOME moves the search for both set.ini and user-dirs.dirs, so the file still
    // lying in ~/.config is no longer looked at.
    configValue = folder.dir() + "cfg";
    EXPECT_EQ(LocateSettings(installed, env).path, folder.dir() + "cfg/kadrix/set.ini");
    EXPECT_EQ(LocateSettings(installed, env).defaultFolder, home + "/");  // no user-dirs.dirs there: home
}

TEST(LocateSettings, AnInstalledProgramUsesTheConfigFolderWhoeverMayWriteToItsOwn) {
    ScratchFolder folder("installed");
    const std::string home = folder.dir() + "home";
    fs::create_directories(home + "/Pictures");
    fs::create_directories(home + "/.config");
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
    static std::string homeValue;
    homeValue = home;
    const auto env = [](const char* name) -> const char* {
        return std::string_view(name) == "HOME" ? homeValue.c_str() : nullptr;
    };
    // Relative to the program's folder: from bin/ it leads to share/kadrix/ in the same tree,
    // where the help page of an installed program lies.
    const std::string data = "../share/kadrix/";
    // Makes each file with the folders above it. A set.ini gets real settings text, any other file
    // a single byte.
    const auto make = [&](const std::string& tree, const std::vector<std::string>& files) {
        for (const std::string& name : files) {
            fs::create_directories(fs::path(tree + name).parent_path());
            std::ofstream(tree + name) << (name.ends_with("set.ini") ? "[Settings]\r\nSizeX=100\r\n" : "x");
        }
    };
    // The help page decides first. If it lies beside the executable, the settings do too, even
    // when share/kadrix/ has one as well. If it lies only in share/kadrix/, the program is
    // installed and uses the config folder, even with a set.ini in bin/. With no help page in
    // either place, as for the executable alone, the settings stay beside it.
    struct Case { const char* why; std::vector<std::string> files; bool readOnly; bool beside; } cases[] = {
        // Installed by root or under ~/.local: bin/ is writable, the help page in share/kadrix/.
        {"installed, writable", {"bin/kadrix", "share/kadrix/help.htm"}, false, false},
        {"installed, a set.ini left in bin/ by an earlier run",
         {"bin/kadrix", "bin/set.ini", "share/kadrix/help.htm"}, false, false},
        {"installed, read-only", {"bin/kadrix", "share/kadrix/help.htm"}, true, false},
        // The build puts the help page beside the executable, in a folder named bin as well.
        {"build tree", {"bin/kadrix", "bin/help.htm"}, false, true},
        {"a copy with its help page beside it", {"bin/kadrix", "bin/help.htm", "share/kadrix/help.htm"}, false, true},
        {"a copy of the executable alone", {"bin/kadrix"}, false, true},
        // Portable: a set.ini beside it keeps the file there, even where the user may not write.
        {"a read-only copy with its set.ini", {"bin/kadrix", "bin/help.htm", "bin/set.ini"}, true, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each row gets a tree of its own, so files made for one row cannot sway the next.
        const std::string tree = folder.dir() + "tree" + std::to_string(n++) + "/";
        const std::string program = tree + "bin/";
        make(tree, c.files);
        // Write permission is taken away only around the call and given back before the checks, so
        // that the scratch folder can be emptied whatever they find. The read-only rows expect the
        // answer a writable folder would give too, so they also hold for root, whom the missing
        // bit does not stop.
        if (c.readOnly) fs::permissions(program, fs::perms::owner_write, fs::perm_options::remove);
        const SettingsPlace place = LocateSettings(program, env, data);
        fs::permissions(program, fs::perms::owner_write, fs::perm_options::add);
        if (c.beside) {
            EXPECT_EQ(place.path, program + "set.ini") << c.why;
            EXPECT_EQ(place.defaultFolder, program) << c.why;
        } else {
            EXPECT_EQ(place.path, home + "/.config/kadrix/set.ini") << c.why;
            EXPECT_EQ(place.defaultFolder, home + "/Pictures/") << c.why;
        }
    }
}

TEST(ShowSettings, OpensBesideTheWindowWithTheScaleInForceAndItsControlsActOnTheState) {
    StartedState s;
    AppState& st = s.state;
    ShowSettings(st.picture, st.view, st.output, st.reading, s.shell, s.shell, s.shell);  // no picture: the box only
    ASSERT_EQ(s.shell.boxes.size(), 1u);
    EXPECT_EQ(s.shell.boxes[0].text, "Firstly open an image");
    EXPECT_TRUE(s.shell.settingsDialogAt.empty());

    s.show(Picture(200, 100, MakePixel(1, 2, 3)));
    // Set apart from the scale itself, to show that the dialog opens with this text.
    st.view.ScaleFieldText = "95";
    st.output.FileCounter = 12;
    s.shell.answers = {BoxAnswer::Yes};
    std::string qualityShown;
    // Acts as the user would while the dialog is open. The switches, the name and the counter
    // reach the state through their own callbacks; only the scale, step and quality wait for ok.
    s.shell.settingsDialogDrive = [&](const Dialogs::SettingsControls& controls) {
        controls.switchToggled(kAutoSaveSetting.key, false);
        controls.autoFileNameEdited("Shot");
        controls.resetCounterClicked();
        controls.switchToggled(kUprightSetting.key, false);
        controls.switchToggled(kFitOnOpenSetting.key, true);
        // ok returns the text the quality field is to show. "abc" is not taken, so the quality
        // stays at 90 and the field goes back to 90 / 10 = "9".
        qualityShown = controls.ok("50", "21", "abc");  // the step is out of range, the quality no number
        return true;
    };
    ShowSettings(st.picture, st.view, st.output, st.reading, s.shell, s.shell, s.shell);
    EXPECT_EQ(s.shell.settingsDialogAt, (std::vector<std::pair<int, int>>{{150, 50}}));
    EXPECT_EQ(s.shell.settingsDialogScaleTexts, std::vector<std::string>{"95"});
    EXPECT_FALSE(st.output.AutoSaveEnabled);
    EXPECT_EQ(st.output.AutoFileName, "Shot");
    EXPECT_EQ(st.output.FileCounter, 0);
    EXPECT_FALSE(st.reading.Upright);
    EXPECT_TRUE(st.reading.FitOnOpen);
    EXPECT_EQ(st.view.ScalePercent, 50);
    EXPECT_EQ(st.view.ScaleStep, 5);
    EXPECT_EQ(st.output.JpegQuality, 90);
    EXPECT_EQ(qualityShown, "9");
    EXPECT_EQ(st.view.ScaleFieldText, "50");  // what was typed, shown at the next opening
}

// The name field changes the name at every edit; an edit giving a name that
// could lead out of the save folder leaves the name in force, as a number out
// of its range does.
TEST(SetAutoFileName, ANameLeadingOutOfTheSaveFolderLeavesTheOneInForce) {
    struct Case { const char* typed; const char* name; } cases[] = {
        {"Shot", "Shot"},
        {"", ""},                  // no base name: 000.jpg
        {"../../escape", "Photo"},
        {"a/b", "Photo"},
        {"..", "Photo"},
        {".", "Photo"},
        {"..x", "Photo"},
        {".x", ".x"},
    };
    for (const auto& c : cases) {
        OutputSettings output;
        SetAutoFileName(output, c.typed);
        EXPECT_EQ(output.AutoFileName, c.name) << c.typed;
    }
}

// OK takes each of the three fields on its own: a value inside its range (scale
// 0 to 100, step 1 to 20, quality 1 to 10) takes effect, one outside leaves its
// setting as it was. The state starts at scale 37, step 7 and quality 30 so
// that a kept value shows. The scale field always keeps what was typed.
TEST(SettingsDialogOk, EachFieldTakesEffectOnlyInsideItsRange) {
    // Lies outside 0 to 100, so it cannot be mistaken for a scale that a row expects.
    constexpr std::int32_t kKept = -1;  // the scale in force before OK
    const struct Case {
        // What is typed comes first, then the state expected, then the text for the quality field.
        // In the row "101", "20", "1" the scale stays at the one before, the step becomes 20, and
        // the quality becomes 1 * 10 = 10 and is shown as "1".
        const char *scale, *step, *quality;
        std::int32_t scalePercent, scaleStep, jpegQuality;
        const char* shown;
    } cases[] = {
        {"101", "21", "11", kKept, 7, 30, "3"},    // each one above its range
        {"-1", "0", "0", kKept, 7, 30, "3"},       // each one below its range
        {"100", "20", "10", 100, 20, 100, "10"},   // the top ends
        {"0", "1", "1", 0, 1, 10, "1"},            // the bottom ends
        {"101", "20", "1", kKept, 20, 10, "1"},    // one out of range, the others taken
        {"50", "21", "0", 50, 7, 30, "3"},         // one taken, the others out of range
    };
    for (const Case& c : cases) {
        StartedState s;
        AppState& st = s.state;
        s.show(Picture(200, 100, MakePixel(1, 2, 3)));
        st.view.ScalePercent = 37;  // a scale no row asks for
        // Applied and not merely set, so that the status panel shows this scale before OK and can
        // be compared after it.
        ApplyScale(st.picture, st.view, s.shell, 37, true);
        st.view.ScaleStep = 7;
        st.output.JpegQuality = 30;
        // Read back after the scale was applied, so a kept value is compared with what is really
        // in force.
        const std::int32_t scaleBefore = st.view.ScalePercent;
        const std::string scaleStatusBefore = s.shell.status[int(StatusPanel::Scale)];
        const std::string shown = SettingsDialogOk(st.picture, st.view, st.output, s.shell, s.shell, c.scale, c.step,
                                                   c.quality);
        const std::string row = std::string(c.scale) + " " + c.step + " " + c.quality;
        EXPECT_EQ(st.view.ScalePercent, c.scalePercent == kKept ? scaleBefore : c.scalePercent) << row;
        // A scale that is not taken must leave the status panel alone as well; where one is taken,
        // the panel may change and is not compared.
        if (c.scalePercent == kKept) {
            EXPECT_EQ(s.shell.status[int(StatusPanel::Scale)], scaleStatusBefore) << row;
        }
        EXPECT_EQ(st.view.ScaleStep, c.scaleStep) << row;
        EXPECT_EQ(st.output.JpegQuality, c.jpegQuality) << row;
        EXPECT_EQ(shown, c.shown) << row;
        // Holds in every row: after "101" the scale stays as it was, yet the field keeps "101".
        EXPECT_EQ(st.view.ScaleFieldText, c.scale) << row;
    }
}

}  // namespace
}  // namespace kadrix
