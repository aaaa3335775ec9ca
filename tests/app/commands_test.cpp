#include "app/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "support/started_state.h"

namespace kadrix {
namespace {

// The components named in the component column of docs/commands.md's table:
// the second cell of each row, a name in backquotes.
std::set<std::string> DocumentedComponents() {
    std::ifstream in(KADRIX_DOCS "/commands.md");
    std::set<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("| ")) continue;
        const std::size_t first = line.find(" | ");
        const std::size_t second = first == std::string::npos ? first : line.find(" | ", first + 3);
        if (second == std::string::npos) continue;
        const std::string cell = line.substr(first + 3, second - first - 3);
        if (cell.size() > 2 && cell.front() == '`' && cell.back() == '`') names.insert(cell.substr(1, cell.size() - 2));
    }
    return names;
}

// Every row of the command table is in the document and every component the
// document names gives a command, but the menus that open (their refresh is
// no command of the table).
TEST(CommandTable, DocsCommandsListsEveryRowAndNoOther) {
    std::set<std::string> table{"FileMenu", "OptionsMenu"};
    for (const Command& c : Commands()) table.insert(std::string(InfoOf(c.component).name));
    std::set<std::string> documented = DocumentedComponents();
#if !KADRIX_UPDATE_CHECK
    documented.erase("CheckForUpdate");
#endif
    ASSERT_FALSE(documented.empty()) << "docs/commands.md was not read";
    EXPECT_EQ(documented, table);
}

// Each menu entry that is not a title, a separator or a submenu gives a
// command, once; so do Open Recent's entries and the two zoom buttons.
TEST(CommandTable, EveryEntryAndButtonHasOneRow) {
    for (const ComponentInfo& info : kComponents) {
        const bool entry = !info.caption.empty() && info.caption != "-" && !info.name.ends_with("Menu") &&
                           info.id != Component::RotateImage;
        const bool button = info.id == Component::FitToWindowButton || info.id == Component::TrueSizeButton;
        // Open Recent's entries are named by the files they open.
        const bool recent = std::find(std::begin(kRecentFileEntries), std::end(kRecentFileEntries), info.id) !=
                            std::end(kRecentFileEntries);
        int rows = 0;
        for (const Command& c : Commands()) rows += c.component == info.id ? 1 : 0;
#if !KADRIX_UPDATE_CHECK
        if (info.id == Component::CheckForUpdate) continue;
#endif
        EXPECT_EQ(rows, entry || button || recent ? 1 : 0) << info.name;
    }
}

// While the first look at a file on its way is painted, a command on the
// picture (Rotate left) waits and turns the file once it is shown; one that is
// not (Exit) runs at once.
TEST(CommandTable, ACommandOnThePictureWaitsForTheFileOnItsWay) {
    EXPECT_NE(CommandOf(Component::RotateLeft)->traits & kActsOnPicture, 0u);
    EXPECT_EQ(CommandOf(Component::Exit)->traits & kActsOnPicture, 0u);
    StartedState s;
    s.state.reading.Preload = false;
    s.decodes.hold = true;
    s.app.BeginOpenImage(std::string(KADRIX_TEST_DATA) + "/peacock.default.jpeg");  // 100 x 75
    auto [job, done] = s.decodes.takeNext();
    DecodedFile file = DecodeFile(job);
    ASSERT_TRUE(s.shell.runPosted(0));  // the read under way
    ASSERT_TRUE(s.shell.runPosted(0));  // the look it posted
    ASSERT_NE(s.app.stepping().firstLook(), nullptr);

    s.app.Run(Component::RotateLeft);
    s.app.Run(Component::Exit);
    EXPECT_EQ(s.shell.closeRequests, 1);
    EXPECT_TRUE(s.state.picture.SourceBitmap.empty());
    done(std::move(file));
    EXPECT_EQ(s.state.picture.SourceBitmap.width(), 100);
    while (s.shell.runPosted(0)) {
    }
    EXPECT_EQ(s.state.picture.SourceBitmap.width(), 75);  // turned once shown
    EXPECT_TRUE(s.shell.boxes.empty());
}

}  // namespace
}  // namespace kadrix
