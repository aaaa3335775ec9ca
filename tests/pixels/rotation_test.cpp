#include "pixels/rotation.h"

#include <gtest/gtest.h>

#include <random>

#include "support/picture_grid.h"

namespace kadrix {
namespace {

using testing::Grid;

// Pixel (x, y) of a test picture: x and y (modulo 256) in red and green, blue at random.
Picture Numbered(int width, int height) {
    std::mt19937 random(std::uint32_t(width * 7919 + height));
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.set(x, y, MakePixel(std::uint8_t(x), std::uint8_t(y), std::uint8_t(random())));
    return picture;
}

Picture Left(const Picture& source) {
    Picture turned;
    RotateLeft(source, turned);
    return turned;
}

Picture Right(const Picture& source) {
    Picture turned;
    RotateRight(source, turned);
    return turned;
}

// The mapping pixel by pixel: left, (x, y) goes to (y, W - 1 - x); right, to (H - 1 - y, x).
Picture PlainLeft(const Picture& s) {
    Picture d(s.height(), s.width());
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) d.set(y, s.width() - 1 - x, s.at(x, y));
    return d;
}

Picture PlainRight(const Picture& s) {
    Picture d(s.height(), s.width());
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) d.set(s.height() - 1 - y, x, s.at(x, y));
    return d;
}

constexpr Pixel A = MakePixel(1, 0, 0), B = MakePixel(2, 0, 0), C = MakePixel(3, 0, 0);
constexpr Pixel D = MakePixel(4, 0, 0), E = MakePixel(5, 0, 0), F = MakePixel(6, 0, 0);

Picture ThreeByTwo() {
    // A B C
    // D E F
    Picture p(3, 2);
    const Pixel pixels[] = {A, B, C, D, E, F};
    for (int k = 0; k < 6; ++k) p.set(k % 3, k / 3, pixels[k]);
    return p;
}

TEST(Rotation, LeftPutsTheTopRightPixelTopLeft) {
    // (x, y) lands at (y, 2 - x).
    EXPECT_EQ(Grid(Left(ThreeByTwo())), Grid(2, {C, F,
                                                 B, E,
                                                 A, D}));
}

TEST(Rotation, RightPutsTheBottomLeftPixelTopLeft) {
    // (x, y) lands at (1 - y, x).
    EXPECT_EQ(Grid(Right(ThreeByTwo())), Grid(2, {D, A,
                                                  E, B,
                                                  F, C}));
}

TEST(Rotation, MatchesThePlainMappingAtEverySize) {
    // Sizes around the 4-pixel blocks and 64-pixel tiles, one large enough to be
    // shared between cores, and results beyond the caches, written straight to memory
    // where their rows allow it (a multiple of 4 wide) and in the ordinary way where not.
    const int sizes[][2] = {{1, 1},    {1, 9},     {9, 1},     {4, 4},     {5, 7},     {8, 3},
                            {63, 65},  {64, 64},   {130, 67},  {700, 450}, {2000, 1100}, {1100, 2001}};
    for (const auto& size : sizes) {
        const Picture source = Numbered(size[0], size[1]);
        EXPECT_EQ(Left(source), PlainLeft(source)) << size[0] << " x " << size[1];
        EXPECT_EQ(Right(source), PlainRight(source)) << size[0] << " x " << size[1];
    }
}

TEST(Rotation, FourLeftTurnsAndALeftThenARightGiveThePictureBack) {
    for (const auto& size : {std::pair{131, 70}, std::pair{1, 5}, std::pair{6, 1}}) {
        const Picture source = Numbered(size.first, size.second);
        EXPECT_EQ(Left(Left(Left(Left(source)))), source);
        EXPECT_EQ(Right(Left(source)), source);
        EXPECT_EQ(Left(Right(source)), source);
    }
}

TEST(Rotation, OneByNBecomesNByOne) {
    const Picture column = Numbered(1, 5);
    const Picture left = Left(column);
    ASSERT_EQ(left.width(), 5);
    ASSERT_EQ(left.height(), 1);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(left.at(x, 0), column.at(0, x));  // (0, y) -> (y, 0)
    const Picture right = Right(column);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(right.at(x, 0), column.at(0, 4 - x));  // (0, y) -> (4 - y, 0)
}

TEST(Rotation, OnePixelIsUnchanged) {
    const Picture one = Numbered(1, 1);
    EXPECT_EQ(Left(one), one);
    EXPECT_EQ(Right(one), one);
}

TEST(Rotation, EmptyPictureStaysEmpty) {
    EXPECT_TRUE(Left(Picture()).empty());
    EXPECT_TRUE(Right(Picture()).empty());
}

TEST(Rotation, ResultIsTrueColourWithoutTransparentColourInReusedMemory) {
    Picture source = Numbered(6, 4);
    source.transparentColor = source.at(0, 0);
    source.format = PixelFormat{true, 8};
    Picture turned = Numbered(50, 50);  // larger memory than needed, reused
    turned.transparentColor = MakePixel(1, 2, 3);
    RotateLeft(source, turned);
    EXPECT_EQ(turned.width(), 4);
    EXPECT_EQ(turned.height(), 6);
    EXPECT_FALSE(turned.transparentColor.has_value());
    EXPECT_FALSE(turned.format.palette);
    EXPECT_EQ(turned.format.bitsPerPixel, 24);
    source.transparentColor.reset();
    EXPECT_EQ(turned, PlainLeft(source));
}

}  // namespace
}  // namespace kadrix
