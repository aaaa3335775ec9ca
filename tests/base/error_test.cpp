/*
 * Pins the exact wording of error messages: when a report gets a closing full stop, and how a
 * failed open joins the quoted path to the system's text for an errno value.
 */
#include "base/error.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace kadrix {
namespace {

TEST(ErrorReportText, AppendsAFullStopUnlessTheLastCharacterIsAtMostOne) {
    EXPECT_EQ(ErrorReportText("JPEG error #53"), "JPEG error #53.");
    EXPECT_EQ(ErrorReportText("Done."), "Done.");
    EXPECT_EQ(ErrorReportText("(see above)"), "(see above)");  // ')' is below '.'
    EXPECT_EQ(ErrorReportText("trailing "), "trailing ");
    EXPECT_EQ(ErrorReportText("a,"), "a,");                      // ',' is below '.'
    EXPECT_EQ(ErrorReportText("a/"), "a/.");                     // '/' is above '.'
    // The last byte, 0xA9, is 169 unsigned but negative as a signed char, so this passes only when
    // bytes compare unsigned.
    EXPECT_EQ(ErrorReportText("caf\xC3\xA9"), "caf\xC3\xA9.");   // multibyte text ends above '.'
    EXPECT_EQ(ErrorReportText(""), "");
}

TEST(CannotOpenFile, NamesThePathAndTheSystemReason) {
    EXPECT_STREQ(CannotOpenFile("/x/y.jpg", ENOENT).what(), "Cannot open file \"/x/y.jpg\". No such file or directory");
}

}  // namespace
}  // namespace kadrix
