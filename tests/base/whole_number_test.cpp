#include "base/whole_number.h"

#include <gtest/gtest.h>

namespace kadrix {
namespace {

struct Case {
    const char* text;
    std::int32_t expected;  // with fallback -7
};

TEST(ReadWholeNumber, ReadsDecimalHexadecimalAndFallsBackOnAnythingElse) {
    const Case cases[] = {
        {"10", 10},
        {"  42", 42},            // leading blanks
        {"+5", 5},
        {"-5", -5},
        {"0x0A", 10},            // hexadecimal, digits in either case
        {"0Xa", 10},
        {"$10", 16},
        {"x1f", 31},
        {"X1F", 31},
        {"-$10", -16},           // a sign before the prefix
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"0x7FFFFFFF", 2147483647},
        {"2147483648", -7},      // out of the signed 32-bit range
        {"0x80000000", -7},
        {"-2147483649", -7},
        {"", -7},
        {" ", -7},
        {"abc", -7},
        {"12 ", -7},             // trailing characters
        {"1.5", -7},             // a fraction
        {"--5", -7},             // one sign only
        {"+-5", -7},
        {"$", -7},               // a prefix without digits
        {"0x", -7},
        {"0xG", -7},
        {"1e3", -7},
        {"\t5", -7},             // only blanks lead
        {"99999999999999999999", -7},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadWholeNumber(c.text, -7), c.expected) << "text \"" << c.text << "\"";
}

}  // namespace
}  // namespace kadrix
