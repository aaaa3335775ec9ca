/*
 * Checks the parts of the program that can run without a window: the Size menu's check marks
 * worked out from the state, the error boxes of RunHandler, the open dialog's filter, and the
 * agreement of the installed desktop files with the extension table. The desktop tests read those
 * files as plain text, cut values out by string search and collect them in sets, so order and
 * repeats do not count. kFormatOfType is their shared expectation: one test compares its keys with
 * the claimed types, the other takes its values as the format wanted for an extension.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "base/error.h"
#include "program/extensions.h"
#include "program/shell.h"
#include "program/state.h"
#include "support/started_state.h"

namespace kadrix {
namespace {

TEST(CheckMarks, OnlyTheSizeEntryOfCheckedSizeItemIsChecked) {
    AppState s;
    EXPECT_EQ(CheckedItems(s), std::vector<Component>{Component::Size240x320});
    s.target.CheckedSizeItem = ComponentNumber(Component::OtherSize);
    EXPECT_EQ(CheckedItems(s), std::vector<Component>{Component::OtherSize});
    // The field can hold the number of any component, so CheckedItems has to compare it with the
    // Size entries and not just hand it back.
    s.target.CheckedSizeItem = ComponentNumber(Component::Open);  // not a Size entry: no mark anywhere
    EXPECT_TRUE(CheckedItems(s).empty());
}

TEST(RunHandler, ShowsTheDefaultErrorReportAndGoesOn) {
    FakeShell shell;
    // This message has no full stop and its box shows one added; "Done." already ends in one and
    // comes through unchanged.
    RunHandler(shell, [] { throw UserError("JPEG error #53"); });
    RunHandler(shell, [] { throw UserError("Done."); });
    // Not a UserError, so this takes the path for other exceptions: the box has a text of its own,
    // since what() of a bad_alloc differs between standard libraries.
    RunHandler(shell, [] { throw std::bad_alloc(); });
    bool ran = false;
    // Runs normally after three throws. It adds no box, so four calls leave three boxes.
    RunHandler(shell, [&] { ran = true; });
    EXPECT_TRUE(ran);
    ASSERT_EQ(shell.boxes.size(), 3u);
    EXPECT_EQ(shell.boxes[0].text, "JPEG error #53.");
    EXPECT_EQ(shell.boxes[0].caption, "Kadrix");
    EXPECT_EQ(shell.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(shell.boxes[0].buttons, BoxButtons::Ok);
    EXPECT_EQ(shell.boxes[1].text, "Done.");
    EXPECT_EQ(shell.boxes[2].text, "Out of memory.");
}

TEST(OpenDialogFilter, OffersEveryPictureFileThenEachFormatFromTheExtensionTable) {
    // Labels and pattern lists alternate between the bars. The first label names only five
    // patterns, while the list behind it holds all 14 of the formats that follow, so a new
    // extension changes this text in two places.
    EXPECT_EQ(OpenDialogFilter(),
              "All accessible (*.bmp, *jpg, *jpeg, *gif, *png)|*.BMP;*.DIB;*.JPG;*.JPEG;*.JPE;*.JFIF;*.GIF;*.PNG;"
              "*.HEIC;*.HEIF;*.HIF;*.AVIF;*.AVIFS;*.WEBP|"
              "BMP (*.bmp, *.dib)|*.BMP;*.DIB|JPEG (*.jpg, *.jpeg, *.jpe, *.jfif)|*.JPG;*.JPEG;*.JPE;*.JFIF|"
              "GIF (*.gif)|*.GIF|PNG (*.png)|*.PNG|HEIF (*.heic, *.heif, *.hif, *.avif, *.avifs)|"
              "*.HEIC;*.HEIF;*.HIF;*.AVIF;*.AVIFS|WebP (*.webp)|*.WEBP");
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // ASSERT_TRUE cannot be used in a function that returns a value. An unreadable file is
    // therefore recorded as a failure, and the caller goes on with an empty text.
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The values of every <tag>value</tag> in an XML text.
std::set<std::string> Elements(const std::string& xml, const std::string& tag) {
    std::set<std::string> values;
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    // Only tags without attributes match, because the searched text includes the closing bracket.
    for (auto at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const auto start = at + open.size();
        // For <mediatype>image/png</mediatype> the opening tag is 11 characters long, so start is
        // at + 11 and the value is the 9 characters up to the closing tag.
        values.insert(xml.substr(start, xml.find(close, start) - start));
    }
    return values;
}

// The MIME types of the desktop entry's MimeType line.
std::set<std::string> ClaimedTypes() {
    std::istringstream lines(FileText(KADRIX_DESKTOP_ENTRY));
    std::set<std::string> types;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("MimeType=")) continue;
        // "MimeType=" is nine characters long; the rest of the line is the list.
        std::istringstream list(line.substr(9));
        // A semicolon at the end of the list yields no further item, and an empty item between two
        // semicolons is dropped.
        for (std::string type; std::getline(list, type, ';');)
            if (!type.empty()) types.insert(type);
    }
    return types;
}

// Keyed by type and not by format, because image/heif and image/avif share one reader.
const std::map<std::string, ImageFormat> kFormatOfType{
    {"image/bmp", ImageFormat::Bmp}, {"image/jpeg", ImageFormat::Jpeg},
    {"image/gif", ImageFormat::Gif}, {"image/png", ImageFormat::Png},
    {"image/heif", ImageFormat::Heif}, {"image/avif", ImageFormat::Heif}, {"image/webp", ImageFormat::Webp}};

TEST(DesktopEntry, ClaimsTheTypeOfEachFormatAndTheMetadataTheSame) {
    const std::set<std::string> claimed = ClaimedTypes();
    std::set<std::string> formats;
    for (const auto& [type, format] : kFormatOfType) formats.insert(type);
    EXPECT_EQ(claimed, formats);
    EXPECT_EQ(Elements(FileText(KADRIX_METAINFO), "mediatype"), claimed);
}

// A file manager offers the program for every file of a claimed type, which it
// knows by the extensions its MIME database gives the type: each must open, with
// the reader of that type.
TEST(DesktopEntry, EveryExtensionOfAClaimedTypeOpensWithItsReader) {
    const std::string database = "/usr/share/mime/packages/freedesktop.org.xml";
    if (!std::filesystem::exists(database)) GTEST_SKIP() << "no " << database;
    const std::string xml = FileText(database);
    for (const auto& [type, format] : kFormatOfType) {
        // The search text ends with the closing quote, so a longer type name that merely begins
        // with this one does not match; further attributes may follow.
        const auto start = xml.find("<mime-type type=\"" + type + "\"");
        ASSERT_NE(start, std::string::npos) << type;
        // Cut at the end of this element, or the patterns of the types after it would be counted
        // as its own.
        const std::string entry = xml.substr(start, xml.find("</mime-type>", start) - start);
        int globs = 0;
        // Ends after the asterisk, so the dot stays in the value: "*.jpg" gives ".jpg".
        const std::string glob = "<glob pattern=\"*";
        for (auto at = entry.find(glob); at != std::string::npos; at = entry.find(glob, at + 1)) {
            const auto from = at + glob.size();
            std::string extension = entry.substr(from, entry.find('"', from) - from);
            // The cast matters: tolower is undefined for a negative char other than EOF.
            for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_EQ(FormatOfExtension(extension), format) << type << " " << extension;
            ++globs;
        }
        // With no pattern found, the loop above would pass without having checked anything.
        EXPECT_GT(globs, 0) << type;
    }
}

}  // namespace
}  // namespace kadrix
