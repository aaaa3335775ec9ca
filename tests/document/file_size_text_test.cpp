#include "document/file_size_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/error.h"

namespace kadrix {
namespace {

struct SizeCase {
    std::uint64_t bytes;
    const char* text;
};

// Below 1 MB: bytes / 1024 rounded half to even. From 1 MB: bytes / 1048576 with
// at most two decimals, half away from zero, trailing zeros dropped.
TEST(FileSizeText, FollowsTheTable) {
    const SizeCase cases[] = {
        {0, "0 KB"},
        {512, "0 KB"},                       // 0.5 goes to the even 0
        {1536, "2 KB"},                      // 1.5 goes to the even 2
        {2560, "2 KB"},                      // 2.5 goes to the even 2
        {412 * 1024, "412 KB"},
        {1048575, "1024 KB"},                // 1023.999 rounds up, still in kilobytes
        {1048576, "1 MB"},
        {1048576 * 9 / 8, "1.13 MB"},        // 1.125: the half goes away from zero
        {1048576 * 3 / 2, "1.5 MB"},         // 1.50: the trailing zero goes
        {1048576 * 3, "3 MB"},               // 3.00: separator and zeros go
        {1048576 * 2 - 5243, "1.99 MB"},     // 1.99500...: just below the half
        {1048576 * 2 - 5242, "2 MB"},        // 1.995001: rounds into the next whole
        {1048576ull * 1048576 * 5, "5242880 MB"},
    };
    for (const SizeCase& c : cases) EXPECT_EQ(FileSizeText(c.bytes, "."), c.text) << c.bytes << " bytes";
}

TEST(FileSizeText, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(FileSizeText(1048576 * 9 / 8, ","), "1,13 MB");
    EXPECT_EQ(FileSizeText(1048576 * 3, ","), "3 MB");
}

// The user's locale is read from the environment without changing the
// program's own locale.
TEST(UserDecimalSeparator, ComesFromTheUsersLocale) {
    const char* saved = std::getenv("LC_ALL");
    const std::string before = saved != nullptr ? saved : "";
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(UserDecimalSeparator(), ".");
    // Machines without a German locale installed check only the C locale.
    if (const locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", locale_t(nullptr)); german != locale_t(nullptr)) {
        freelocale(german);
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        EXPECT_EQ(UserDecimalSeparator(), ",");
    }
    if (saved != nullptr)
        setenv("LC_ALL", before.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(FileSizeText, MeasuresTheFile) {
    char path[] = "/tmp/kadrix-size-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string block(1536, 'x');
    ASSERT_EQ(write(fd, block.data(), block.size()), ssize_t(block.size()));
    close(fd);
    EXPECT_EQ(FileSizeText(std::string(path)), "2 KB");
    std::remove(path);
    EXPECT_THROW(FileSizeText(std::string(path)), UserError);
}

}  // namespace
}  // namespace kadrix
