#include "base/picture.h"

#include <gtest/gtest.h>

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

TEST(Picture, LargeBuffersAreMappedAndReused) {
    Picture big(3000, 2000, MakePixel(5, 6, 7));
    EXPECT_EQ(big.at(2999, 1999), MakePixel(5, 6, 7));
    const Pixel* before = big.data();
    big.resize(2000, 3000);  // same count: the buffer stays
    EXPECT_EQ(big.data(), before);
    Picture copy = big;
    EXPECT_TRUE(copy == big);
    big.resize(1600, 1000);  // over a quarter: still kept
    EXPECT_EQ(big.data(), before);
    big.resize(100, 100);  // far smaller: the memory goes back, a buffer of its size comes
    big.fill(MakePixel(1, 1, 1));
    EXPECT_EQ(big.at(99, 99), MakePixel(1, 1, 1));
}

TEST(Picture, ZeroSizesAreEmpty) {
    Picture p(0, 5);
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(p.pixelCount(), 0u);
    EXPECT_TRUE(Picture() == Picture(0, 0));
}

}  // namespace
}  // namespace kadrix
