#include "base/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace kadrix {
namespace {

TEST(Picture, CopiesAreDeepAndMovesLeaveAnEmptyPicture) {
    Picture a(3, 2, MakePixel(1, 2, 3));
    a.transparentColor = MakePixel(1, 2, 3);
    Picture b = a;
    b.set(0, 0, MakePixel(9, 9, 9));
    EXPECT_EQ(a.at(0, 0), MakePixel(1, 2, 3));
    EXPECT_FALSE(a == b);
    Picture c = std::move(b);
    EXPECT_TRUE(b.empty());
    EXPECT_FALSE(b.transparentColor);
    EXPECT_EQ(c.at(0, 0), MakePixel(9, 9, 9));
    EXPECT_EQ(c.transparentColor, MakePixel(1, 2, 3));
}

// The flags of the memory mapping that holds address p, as /proc/self/smaps
// lists them ("rd wr mr mw me ac hg"); none when no mapping holds it.
std::optional<std::string> MappingFlagsAt(const void* p) {
    std::ifstream smaps("/proc/self/smaps");
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    bool holds = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream fields(line);
        // A mapping's first line starts "<start>-<end> "; its other lines "<Name>: ".
        if (fields >> std::hex >> start >> dash >> end && dash == '-') {
            holds = start <= address && address < end;
        } else if (holds && line.starts_with("VmFlags:")) {
            return line.substr(8);
        }
    }
    return std::nullopt;
}

bool AskedForHugePages(const std::optional<std::string>& flags) {
    return flags && flags->find(" hg") != std::string::npos;
}

// A picture of 24 MB lives in a mapping of its own that asked for transparent
// huge pages, which a smaller picture does not; a resize keeps that memory while
// the picture needs no more and at least a quarter of it, and gives it back
// (unmapped) for a far smaller one.
TEST(Picture, LargeBuffersAreMappedAndReused) {
    Picture big(3000, 2000, MakePixel(5, 6, 7));
    EXPECT_EQ(big.at(2999, 1999), MakePixel(5, 6, 7));
    const Pixel* before = big.data();
    EXPECT_TRUE(AskedForHugePages(MappingFlagsAt(before))) << MappingFlagsAt(before).value_or("not mapped");
    const Picture small(100, 100);
    EXPECT_FALSE(AskedForHugePages(MappingFlagsAt(small.data())));

    big.resize(2000, 3000);  // same count: the buffer stays
    EXPECT_EQ(big.data(), before);
    Picture copy = big;
    EXPECT_TRUE(copy == big);
    EXPECT_NE(copy.data(), before);
    big.resize(1600, 1000);  // over a quarter: still kept
    EXPECT_EQ(big.data(), before);

    big.resize(100, 100);  // far smaller: the memory goes back, a buffer of its size comes
    EXPECT_NE(big.data(), before);
    EXPECT_FALSE(AskedForHugePages(MappingFlagsAt(before))) << "the old mapping is still there";
    EXPECT_FALSE(AskedForHugePages(MappingFlagsAt(big.data())));
    big.fill(MakePixel(1, 1, 1));
    EXPECT_EQ(big.at(99, 99), MakePixel(1, 1, 1));
    EXPECT_TRUE(AskedForHugePages(MappingFlagsAt(copy.data())));  // the copy keeps its own
}

TEST(Picture, ZeroSizesAreEmpty) {
    Picture p(0, 5);
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(p.pixelCount(), 0u);
    EXPECT_TRUE(Picture() == Picture(0, 0));
}

}  // namespace
}  // namespace kadrix
