#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "base/translation.h"
#include "output/more_sizes.h"
#include "output/save.h"
#include "output/size_limit.h"
#include "program/components.h"
#include "program/shell.h"
#include "program/state.h"
#include "settings/settings_commands.h"
#include "support/fake_shell.h"
#include "translation/language_environment.h"
#include "view/target_size.h"

namespace kadrix {
namespace {

struct FillCase {
    const char* pattern;
    std::initializer_list<std::string_view> values;
    const char* expected;
};

TEST(Filled, PlacesEachValueWhereItsNumberStands) {
    const FillCase cases[] = {
        {"Saved {1} ({2} KB)", {"a.jpg", "14"}, "Saved a.jpg (14 KB)"},
        // A translation may put the values in another order.
        {"{2} KB: {1}", {"a.jpg", "14"}, "14 KB: a.jpg"},
        // A value is put in as it is, braces and all, and never read as a pattern.
        {"[{1}]", {"{2}"}, "[{2}]"},
        // Braces that hold no number of a value stay, as kadrix-batch's own do.
        {"{stem}_{w}x{h} {n:3} {0} {3}", {"x", "y"}, "{stem}_{w}x{h} {n:3} {0} {3}"},
        {"unknown {{1}}", {"q"}, "unknown {q}"},
        {"ends in {1", {"x"}, "ends in {1"},
        {"", {"x"}, ""},
    };
    for (const FillCase& c : cases) EXPECT_EQ(Filled(c.pattern, c.values), c.expected) << c.pattern;
}

TEST(Translated, AnEmptyTextStaysEmpty) {
    LanguageEnvironment environment;
    environment.use("de", "C.UTF-8");
    // gettext would answer the catalogue's header.
    EXPECT_EQ(Translated(""), "");
}

// The texts of the core in German and in English, for the languages chosen as a
// desktop chooses them.
struct LanguageCase {
    const char* what;
    const char* language;  // LANGUAGE
    const char* all;       // LC_ALL
    const char* lang;      // LANG
    const char* messageLanguage;
    const char* saved;     // SavedNoteText("Photo003.jpg", 14 KB)
    const char* oneMore;   // MoreSizesSuffix(1)
    const char* twoMore;   // MoreSizesSuffix(2)
    const char* fileMenu;
};

void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.what; }

class Languages : public testing::TestWithParam<LanguageCase> {};

TEST_P(Languages, CoreTextsFollowTheEnvironment) {
    const LanguageCase& c = GetParam();
    LanguageEnvironment environment;
    environment.use(c.language, c.all, c.lang);
    EXPECT_EQ(MessageLanguage(), c.messageLanguage);
    EXPECT_EQ(SavedNoteText("Photo003.jpg", 14 * 1024), c.saved);
    EXPECT_EQ(MoreSizesSuffix(1), c.oneMore);
    EXPECT_EQ(MoreSizesSuffix(2), c.twoMore);
    EXPECT_EQ(Translated(InfoOf(Component::FileMenu).caption), c.fileMenu);
}

constexpr const char* kEnglishSaved = "Saved Photo003.jpg (14 KB)";
constexpr const char* kGermanSaved = "Photo003.jpg gespeichert (14 KB)";

INSTANTIATE_TEST_SUITE_P(
    Translation, Languages,
    testing::Values(
        LanguageCase{"German by LANGUAGE", "de", "C.UTF-8", "", "de", kGermanSaved, " +1 Größe", " +2 Größen", "Datei"},
        // A region and a fallback list, as desktops write LANGUAGE.
        LanguageCase{"German first in a list", "de_AT:en", "C.UTF-8", "", "de", kGermanSaved, " +1 Größe", " +2 Größen",
                     "Datei"},
        LanguageCase{"English by LANGUAGE", "en", "C.UTF-8", "", "", kEnglishSaved, " +1 size", " +2 sizes", "File"},
        // A locale the system lacks still gives its language.
        LanguageCase{"German by a missing locale", "", "", "de_XX.UTF-8", "de", kGermanSaved, " +1 Größe",
                     " +2 Größen", "Datei"},
        // The C locale is English whatever LANGUAGE says, as glibc has it.
        LanguageCase{"C locale", "de", "C", "", "", kEnglishSaved, " +1 size", " +2 sizes", "File"},
        LanguageCase{"nothing set", "", "", "", "", kEnglishSaved, " +1 size", " +2 sizes", "File"},
        // A language without a catalogue is English.
        LanguageCase{"no catalogue", "fr", "C.UTF-8", "", "", kEnglishSaved, " +1 size", " +2 sizes", "File"}),
    [](const testing::TestParamInfo<LanguageCase>& param) {
        std::string name;
        for (const char* p = param.param.what; *p != '\0'; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

TEST(Translation, GermanTextsWithValuesAndBoxes) {
    LanguageEnvironment environment;
    environment.use("de", "C.UTF-8");
    EXPECT_EQ(CurrentSizeText(240, 320), "Größe 240 x 320");
    EXPECT_EQ(ScaleText(75, ScaleWording::Stepped), "Zoom 75%");
    EXPECT_EQ(DoesNotFitText(240, 320, 5, 6 * 1024),
              "240 x 320 passt nicht in 5 KB: Die kleinste Datei hat 6 KB (Qualität 1).");
    EXPECT_EQ(ReplaceQuestionText({"a.jpg", "b.jpg"}),
              "Diese Dateien sind bereits vorhanden:\na.jpg\nb.jpg\nMöchten Sie sie ersetzen?");

    FakeShell shell;
    shell.answers.push_back(BoxAnswer::No);
    OutputSettings output;
    output.FileCounter = 4;
    ResetFileCounter(output, shell);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, "Möchten Sie den Dateizähler wirklich zurücksetzen?");
    EXPECT_EQ(shell.boxes[0].caption, "Sind Sie sicher?");
    EXPECT_EQ(output.FileCounter, 4);
}

TEST(Translation, EnglishTextsAreTodaysExactly) {
    LanguageEnvironment environment;
    environment.use("en", "C.UTF-8");
    EXPECT_EQ(CurrentSizeText(240, 320), "Current size 240 x 320");
    EXPECT_EQ(ScaleText(75, ScaleWording::Stepped), "Scale 75%");
    EXPECT_EQ(ScaleText(75, ScaleWording::Set), "Scale: 75%");
    FakeShell shell;
    OutputSettings output;
    ResetFileCounter(output, shell);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, "Are you shure you want to reset files counter?");
    EXPECT_EQ(shell.boxes[0].caption, "Are you shure?");
}

}  // namespace
}  // namespace kadrix
