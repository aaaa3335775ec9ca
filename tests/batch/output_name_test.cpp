#include "batch/output_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/error.h"
#include "base/path_collation.h"
#include "batch/batch_plan.h"
#include "support/scratch_folder.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

TEST(NamePattern, ExpandsEveryPlaceholder) {
    struct Case { const char* pattern; const char* stem; std::int32_t w, h; std::int64_t n; const char* name; } cases[] = {
        {"{stem}_{w}x{h}.jpg", "photo", 240, 320, 1, "photo_240x320.jpg"},  // the default
        {"{n}.jpg", "photo", 240, 320, 7, "7.jpg"},
        {"{n:3}-{stem}.jpg", "a", 1, 1, 7, "007-a.jpg"},
        {"{n:3}.jpg", "a", 1, 1, 1234, "1234.jpg"},  // wider than the padding: all digits
        {"{n:1}.jpg", "a", 1, 1, 12, "12.jpg"},
        {"{h}{w}{h}", "a", 12, 34, 1, "341234"},       // a placeholder may repeat
        {"plain.jpg", "a", 1, 1, 1, "plain.jpg"},      // no placeholder at all
        {"x}y.jpg", "a", 1, 1, 1, "x}y.jpg"},          // a lone "}" is text
        {"{stem}.jpg", "", 1, 1, 1, ".jpg"},           // a file called ".png" has an empty stem
        {"{stem}", "ü ß", 1, 1, 1, "ü ß"},             // bytes as they are
    };
    for (const Case& c : cases) EXPECT_EQ(NamePattern(c.pattern).expand(c.stem, c.w, c.h, c.n), c.name) << c.pattern;
}

TEST(NamePattern, RefusesWhatCannotNameAFileInTheFolder) {
    struct Case { const char* pattern; const char* why; } cases[] = {
        {"{size}.jpg", "unknown placeholder {size}"},
        {"{W}.jpg", "unknown placeholder {W}"},
        {"{n:}.jpg", "unknown placeholder {n:}"},
        {"{n:0}.jpg", "unknown placeholder {n:0}"},
        {"{n:10}.jpg", "unknown placeholder {n:10}"},
        {"{}.jpg", "unknown placeholder {}"},
        {"{stem.jpg", "\"{\" without \"}\""},
        {"out/{stem}.jpg", "must not contain \"/\""},
        {"{stem}/", "must not contain \"/\""},
        {"a\nb: forged.jpg", "control characters"},  // a new line would start a line of its own
        {"a\tb.jpg", "control characters"},
        {"\x01.jpg", "control characters"},
        {"a\x1F.jpg", "control characters"},         // the last below 0x20
        {"a\x7F.jpg", "control characters"},         // DEL
        {"out/\n.jpg", "control characters"},        // before any other fault, which would show the pattern
    };
    for (const Case& c : cases) {
        try {
            NamePattern pattern(c.pattern);
            ADD_FAILURE() << c.pattern << " accepted";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << c.pattern << ": " << e.what();
        }
    }
    // Names that name no file: the pattern is fine, the one name is not.
    EXPECT_THROW(NamePattern("{stem}").expand("", 1, 1, 1), UserError);
    EXPECT_THROW(NamePattern("{stem}.").expand("", 1, 1, 1), UserError);
    EXPECT_THROW(NamePattern(".{stem}").expand(".", 1, 1, 1), UserError);
}

TEST(PlanOutputs, PathsInTheFolderNumberedInInputOrder) {
    const std::vector<OutputSize> sizes = {{240, 320}, {128, 128}};
    for (const char* folder : {"out", "out/"}) {
        const std::vector<PlannedFile> plan = PlanOutputs({"x/a.jpg", "y/b.png"}, sizes, NamePattern("{n:2}_{stem}_{w}.jpg"), folder);
        ASSERT_EQ(plan.size(), 2u);
        EXPECT_EQ(plan[0].input, "x/a.jpg");
        ASSERT_EQ(plan[0].outputs.size(), 2u);
        EXPECT_EQ(plan[0].outputs[0].path, "out/01_a_240.jpg") << folder;
        EXPECT_EQ(plan[0].outputs[1].path, "out/01_a_128.jpg") << folder;
        EXPECT_EQ(plan[1].outputs[0].path, "out/02_b_240.jpg") << folder;
        EXPECT_EQ(plan[1].outputs[1].size, (OutputSize{128, 128}));
    }
}

TEST(PlanOutputs, TwoOutputsOfOnePathAreRefusedBeforeAnythingIsWritten) {
    ScratchFolder scratch("plan");
    const std::string in = scratch.dir();
    std::ofstream(in + "a.jpg") << "x";
    scratch.link("symbolic.jpg", "a.jpg");
    fs::create_hard_link(in + "a.jpg", in + "hard.jpg");
    const std::string overA = " would be written over the input \"" + in + "a.jpg\"";
    const std::vector<OutputSize> one = {{240, 320}}, two = {{240, 320}, {240, 100}};
    struct Case { std::vector<std::string> inputs; std::vector<OutputSize> sizes; const char* pattern; std::string folder; std::string why; } cases[] = {
        {{"x/a.jpg", "y/a.png"}, one, "{stem}_{w}x{h}.jpg", "out", "\"x/a.jpg\" and \"y/a.png\" would both write \"out/a_240x320.jpg\""},
        {{"x/a.jpg", "x/a.jpg"}, one, "{stem}_{w}x{h}.jpg", "out", "would both write"},  // the same input twice
        {{"x/a.jpg", "x/./a.jpg"}, one, "{stem}.jpg", "out", "would both write"},
        {{"x/a.jpg"}, two, "{stem}_{w}.jpg", "out", "\"x/a.jpg\" would write \"out/a_240.jpg\" twice"},
        {{"x/a.jpg", "y/b.jpg"}, one, "same.jpg", "out", "would both write"},
        {{in + "a.jpg"}, one, "{stem}.jpg", in, "would be written over the input"},
        {{in + "a.jpg"}, one, "{stem}.jpg", in + "sub/..", "would be written over the input"},
        // Existing names of the input: a symbolic link resolves to its path, a hard
        // link has a path of its own and only its device and inode give it away.
        {{in + "a.jpg"}, one, "symbolic.jpg", in, "\"" + in + "symbolic.jpg\"" + overA},
        {{in + "a.jpg"}, one, "hard.jpg", in, "\"" + in + "hard.jpg\"" + overA},
        {{in + "a.jpg"}, one, "hard.jpg", in + "sub/..", "\"" + in + "sub/../hard.jpg\"" + overA},  // sub not made yet
        {{"x/b.jpg", in + "a.jpg"}, one, "hard.jpg", in, "\"" + in + "hard.jpg\"" + overA},  // another input's output
    };
    for (const Case& c : cases) {
        try {
            PlanOutputs(c.inputs, c.sizes, NamePattern(c.pattern), c.folder);
            ADD_FAILURE() << c.why << ": accepted";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what() << "\nwanted: " << c.why;
        }
    }
    // The running number tells the same stems apart.
    EXPECT_NO_THROW(PlanOutputs({"x/a.jpg", "y/a.png"}, two, NamePattern("{stem}-{n}_{w}x{h}.jpg"), "out"));
}

TEST(ExpandInputs, FoldersGiveTheirPictureFilesInFolderOrderFilesStayAsGiven) {
    ScratchFolder scratch("inputs");
    for (const char* name : {"b.JPG", "a.png", "C.gif", "notes.txt", "d.jpeg"}) std::ofstream(scratch.path(name)) << "x";
    fs::create_directory(scratch.root() / "sub.jpg");  // a folder, not a picture
    const PathCollator collator("en_US");
    const std::string folder = scratch.root().string();
    fs::create_directory(scratch.root() / "empty");
    fs::create_directory(scratch.root() / "no-pictures");
    std::ofstream(scratch.path("no-pictures/notes.txt")) << "x";
    const std::vector<InputFile> want = {{"given.txt", false},         {folder + "/a.png", true},
                                         {folder + "/b.JPG", true},    {folder + "/C.gif", true},
                                         {folder + "/d.jpeg", true},   {"missing.jpg", false}};
    const Inputs inputs = ExpandInputs({"given.txt", folder, scratch.path("empty"), "missing.jpg",
                                        scratch.path("no-pictures") + "/"},
                                       collator);
    EXPECT_EQ(inputs.files, want);
    // Folders without a picture file are named as given.
    EXPECT_EQ(inputs.emptyFolders, (std::vector<std::string>{scratch.path("empty"), scratch.path("no-pictures") + "/"}));
    EXPECT_EQ(ExpandInputs({folder + "/"}, collator).files.front().path, folder + "/a.png");  // no doubled "/"
}

// A file found in a folder that this run writes for another input (an earlier
// run's output in the output folder) is no input; a file named itself always is.
TEST(LeaveOutEarlierOutputs, FilesThisRunWritesForAnotherInputAreLeftOut) {
    const std::vector<OutputSize> one = {{240, 320}}, two = {{240, 320}, {64, 64}};
    const auto found = [](std::vector<std::string> names) {
        std::vector<InputFile> files;
        for (const std::string& name : names) files.push_back({"in/" + name, true});
        return files;
    };
    struct Case {
        const char* why;
        std::vector<InputFile> files;
        std::vector<OutputSize> sizes;
        const char* pattern;
        const char* folder;
        std::vector<std::string> kept;
    } cases[] = {
        {"an earlier output beside its input", found({"photo.jpg", "photo_240x320.jpg"}), one, "{stem}_{w}x{h}.jpg",
         "in", {"in/photo.jpg"}},
        {"the folder named another way", found({"photo.jpg", "photo_240x320.jpg"}), one, "{stem}_{w}x{h}.jpg",
         "in/../in/", {"in/photo.jpg"}},
        {"every size's output", found({"a.jpg", "a_240x320.jpg", "a_64x64.jpg", "b.png"}), two, "{stem}_{w}x{h}.jpg",
         "in", {"in/a.jpg", "in/b.png"}},
        {"outputs going elsewhere", found({"photo.jpg", "photo_240x320.jpg"}), one, "{stem}_{w}x{h}.jpg", "out",
         {"in/photo.jpg", "in/photo_240x320.jpg"}},
        {"a file named itself", {{"in/photo.jpg", true}, {"in/photo_240x320.jpg", false}}, one,
         "{stem}_{w}x{h}.jpg", "in", {"in/photo.jpg", "in/photo_240x320.jpg"}},
        // 1..4 over all four files, then 1..2 once the two outputs are out: the same names.
        {"numbered names", found({"a.jpg", "b.jpg", "pic1.jpg", "pic2.jpg"}), one, "pic{n}.jpg", "in",
         {"in/a.jpg", "in/b.jpg"}},
        // Its own name is no other input's output: kept, and the plan refuses it.
        {"a file that writes itself", found({"1.jpg", "a.jpg"}), one, "{n}.jpg", "in", {"in/1.jpg", "in/a.jpg"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeaveOutEarlierOutputs(c.files, c.sizes, NamePattern(c.pattern), c.folder), c.kept) << c.why;
}

}  // namespace
}  // namespace kadrix
