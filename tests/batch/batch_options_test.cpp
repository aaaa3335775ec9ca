/*
 * Checks how the batch program's command line becomes either a set of options to run with or an
 * exit status and some text. The tests of whole command lines go through one helper, which hands
 * the parser an argument array as main would get it and keeps what it wrote to each stream. A
 * parse that succeeds fills the options; help, version and usage errors leave them empty and are
 * told apart by exit status and by the stream that holds the text. Sizes are also tested alone,
 * through the function that throws on a bad one.
 */
#include "batch/batch_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "base/error.h"
#include "base/usable_cores.h"

namespace kadrix {
namespace {

struct Parsed {
    CommandLine command;
    std::string out, err;
};

Parsed Parse(std::vector<const char*> args) {
    // The parser is given a whole argv, so the program's name must come first; without it the
    // first real argument would sit in that place.
    args.insert(args.begin(), "kadrix-batch");
    std::ostringstream out, err;
    CommandLine command = ParseCommandLine(int(args.size()), args.data(), "kadrix-batch (Kadrix) 9.9", out, err);
    return {std::move(command), out.str(), err.str()};
}

TEST(ParseOutputSize, WidthxHeightWithinJpegsSides) {
    EXPECT_EQ(ParseOutputSize("240x320"), (OutputSize{240, 320}));
    EXPECT_EQ(ParseOutputSize("1x65500"), (OutputSize{1, 65500}));
    // The limits are tried one step outside: 65501 is one above the largest side, and 2147483648
    // is one above what a 32-bit int holds, so it must be refused and not wrap. "0x10" must not
    // pass as hexadecimal 16; read as a size, its width is 0.
    for (const char* bad : {"", "240", "240x", "x320", "0x320", "240x0", "-1x5", "+1x5", "240X320", "240x320x1",
                            "65501x1", "2147483648x1", " 240x320", "240 x 320", "0x10"})
        EXPECT_THROW(ParseOutputSize(bad), UserError) << bad;
}

TEST(ParseCommandLine, TakesEveryOption) {
    // Each size option adds to the list in the order given. After "--" a leading dash no longer
    // marks an option, so "-odd.jpg" becomes an input.
    const Parsed p = Parse({"-s", "240x320", "--size", "128x128", "-a", "bottom-left", "-q", "9", "--max-kb", "25",
                            "-o", "out", "--name", "{n:3}.jpg", "--overwrite", "-j", "3", "a.jpg", "folder", "--",
                            "-odd.jpg"});
    // ASSERT ends the test here, since the next line dereferences the options, which is undefined
    // when they are empty.
    ASSERT_TRUE(p.command.options) << p.err;
    const BatchOptions& o = *p.command.options;
    EXPECT_EQ(o.sizes, (std::vector<OutputSize>{{240, 320}, {128, 128}}));
    EXPECT_EQ(o.anchor, Anchor::BottomLeft);
    EXPECT_EQ(o.quality, 9);
    EXPECT_EQ(o.maxKilobytes, 25);
    EXPECT_EQ(o.outputFolder, "out");
    // The last argument is the number that {n:3} pads to three digits: 4 gives "004".
    EXPECT_EQ(o.name.expand("s", 1, 1, 4), "004.jpg");
    EXPECT_TRUE(o.overwrite);
    EXPECT_EQ(o.jobs, 3);
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.jpg", "folder", "-odd.jpg"}));
    EXPECT_TRUE(p.err.empty());
}

TEST(ParseCommandLine, DefaultsAreThoseOfTheWindow) {
    // A size takes one value: the file after it is an input, not a second size.
    const Parsed p = Parse({"-s", "240x320", "photo.jpg"});
    ASSERT_TRUE(p.command.options) << p.err;
    const BatchOptions& o = *p.command.options;
    EXPECT_EQ(o.sizes, (std::vector<OutputSize>{{240, 320}}));
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"photo.jpg"}));
    EXPECT_EQ(o.anchor, Anchor::Center);
    EXPECT_EQ(o.quality, 7);  // the window's default, JpegQuality 70
    EXPECT_FALSE(o.maxKilobytes);
    EXPECT_EQ(o.outputFolder, ".");
    // The size is part of the default name, so one photo made in two sizes gets two different
    // names.
    EXPECT_EQ(o.name.expand("photo", 240, 320, 1), "photo_240x320.jpg");
    EXPECT_FALSE(o.overwrite);
    EXPECT_EQ(o.jobs, UsableCores());  // the cores this process may run on
}

TEST(ParseCommandLine, HelpAndVersionPrintAndExitZero) {
    const Parsed version = Parse({"--version"});
    EXPECT_FALSE(version.command.options);
    EXPECT_EQ(version.command.exitStatus, kExitSuccess);
    EXPECT_EQ(version.out, "kadrix-batch (Kadrix) 9.9\n");
    for (const char* help : {"--help", "-h"}) {
        // "-s bad" would be a usage error by itself; help that comes before it still wins.
        const Parsed p = Parse({help, "-s", "bad"});
        EXPECT_FALSE(p.command.options);
        EXPECT_EQ(p.command.exitStatus, kExitSuccess) << help;
        for (const char* word : {"--size", "--anchor", "--quality", "--max-kb", "--output", "--name", "--overwrite",
                                 "--jobs", "{n:3}", "Exit status"})
            EXPECT_NE(p.out.find(word), std::string::npos) << word;
        EXPECT_TRUE(p.err.empty());
    }
}

TEST(ParseCommandLine, UsageErrorsExitTwoWithAReason) {
    // The second member is text the error must contain, usually the option or the refused value.
    // For 70000x10 it is the limit, 65500, so the message has to tell the user what is allowed.
    struct Case { std::vector<const char*> args; const char* said; } cases[] = {
        {{"a.jpg"}, "--size"},                                     // no size
        {{"-s", "240x320"}, "inputs"},                             // no input
        {{"-s", "240*320", "a.jpg"}, "240*320"},
        {{"-s", "70000x10", "a.jpg"}, "65500"},
        {{"-s", "24x32", "-a", "middle", "a.jpg"}, "middle"},
        {{"-s", "24x32", "-q", "0", "a.jpg"}, "--quality"},
        {{"-s", "24x32", "-q", "11", "a.jpg"}, "--quality"},
        {{"-s", "24x32", "-q", "high", "a.jpg"}, "--quality"},
        {{"-s", "24x32", "--max-kb", "0", "a.jpg"}, "--max-kb"},
        {{"-s", "24x32", "-j", "0", "a.jpg"}, "--jobs"},
        {{"-s", "24x32", "--name", "{x}.jpg", "a.jpg"}, "{x}"},
        {{"-s", "24x32", "--name", "a/{stem}.jpg", "a.jpg"}, "\"/\""},
        {{"-s", "24x32", "--frobnicate", "a.jpg"}, "--frobnicate"},
        {{"-s", "24x32", "--overwrite=maybe", "a.jpg"}, "overwrite"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.args);
        EXPECT_FALSE(p.command.options) << c.said;
        EXPECT_EQ(p.command.exitStatus, kExitUsage) << c.said;
        EXPECT_TRUE(p.out.empty()) << c.said;
        EXPECT_TRUE(p.err.starts_with("kadrix-batch: ")) << p.err;
        EXPECT_NE(p.err.find(c.said), std::string::npos) << p.err;
    }
}

// The message leaves the pattern out: its new line would start a line that
// reads as a message of its own.
TEST(ParseCommandLine, ANameWithAControlCharacterIsRefusedWithoutForgingALine) {
    const Parsed p = Parse({"-s", "24x32", "--name", "{stem}.jpg\nb.jpg: cannot be read", "a.jpg"});
    EXPECT_FALSE(p.command.options);
    EXPECT_EQ(p.command.exitStatus, kExitUsage);
    // The whole text is compared, not searched for a word as in the table above, so a pattern
    // echoed anywhere in it would fail the test.
    EXPECT_EQ(p.err, "kadrix-batch: --name: a name must not contain control characters, such as a new line\n"
                     "Run kadrix-batch --help for the options.\n");
}

}  // namespace
}  // namespace kadrix
