#include "formats/bmp_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/error.h"
#include "support/byte_case.h"
#include "support/picture_grid.h"

namespace kadrix {
namespace {

using namespace kadrix::testing;

// The fields of a bitmap file; Bytes() lays them out as a writer would, the
// pixels right after the palette unless a gap is asked for.
struct BmpFile {
    std::uint32_t headerSize = 40;
    std::int32_t width = 1, height = 1;
    std::uint16_t planes = 1, bitsPerPixel = 24;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::vector<std::uint32_t> masks{};  // inside headers from 52 bytes on, else after the header
    std::vector<Pixel> palette{};
    std::uint32_t gap = 0;
    std::uint32_t wrongOffset = 0;  // written as the pixel offset when set
    std::vector<std::uint8_t> pixels{};

    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> b;
        auto u16 = [&b](unsigned v) { b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8)); };
        auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
        const bool core = headerSize == 12;
        const std::size_t masksAfter = headerSize == 40 ? masks.size() * 4 : 0;
        const std::size_t entry = core ? 3 : 4;
        const std::uint32_t offset = std::uint32_t(14 + headerSize + masksAfter + palette.size() * entry + gap);
        b.push_back('B'), b.push_back('M');
        u32(offset + std::uint32_t(pixels.size())), u32(0), u32(wrongOffset != 0 ? wrongOffset : offset);
        u32(headerSize);
        if (core) {
            u16(std::uint16_t(width)), u16(std::uint16_t(height)), u16(planes), u16(bitsPerPixel);
        } else {
            u32(std::uint32_t(width)), u32(std::uint32_t(height)), u16(planes), u16(bitsPerPixel);
            u32(compression), u32(0), u32(2835), u32(2835), u32(colorsUsed), u32(0);
            for (std::uint32_t m : masks) u32(m);
            b.resize(14 + headerSize + masksAfter);
        }
        for (Pixel p : palette) {
            b.push_back(BlueOf(p)), b.push_back(GreenOf(p)), b.push_back(RedOf(p));
            if (!core) b.push_back(0);
        }
        b.resize(b.size() + gap, 0xEE);
        b.insert(b.end(), pixels.begin(), pixels.end());
        return b;
    }
};

constexpr Pixel kGrey = MakePixel(128, 128, 128);
const std::vector<Pixel> kFour = {kBlack, kRed, kGreen, kBlue};

struct DecodeCase {
    const char* name;
    BmpFile file;
    std::string expected;  // Grid(), top row first
    PixelFormat format;
};

// Test listings show the case's name, not its bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class BmpDecodes : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BmpDecodes, ToTheExpectedPixels) {
    const DecodeCase& c = GetParam();
    const Picture picture = ReadBmp(c.file.Bytes());
    EXPECT_EQ(Grid(picture), c.expected);
    EXPECT_EQ(picture.format.palette, c.format.palette);
    EXPECT_EQ(picture.format.bitsPerPixel, c.format.bitsPerPixel);
    EXPECT_FALSE(picture.transparentColor);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BmpDecodes,
    ::testing::Values(
        // Rows are stored bottom row first, each padded to four bytes.
        DecodeCase{"OneBitBottomUp",
                   {.width = 3, .height = 2, .bitsPerPixel = 1, .palette = {kBlack, kWhite},
                    .pixels = {0b10100000, 0, 0, 0, 0b01100000, 0, 0, 0}},
                   Grid(3, {kBlack, kWhite, kWhite,  //
                            kWhite, kBlack, kWhite}),
                   {true, 1}},
        DecodeCase{"FourBitsHighNibbleFirst",
                   {.width = 3, .bitsPerPixel = 4, .palette = kFour, .pixels = {0x12, 0x30, 0, 0}},
                   Grid(3, {kRed, kGreen, kBlue}),
                   {true, 4}},
        // A negative height stores the top row first.
        DecodeCase{"EightBitTopDown",
                   {.width = 2, .height = -2, .bitsPerPixel = 8, .palette = kFour, .pixels = {1, 2, 0, 0, 3, 0, 0, 0}},
                   Grid(2, {kRed, kGreen,  //
                            kBlue, kBlack}),
                   {true, 8}},
        // 5-5-5 by default; 1 of 31 is 255 / 31 = 8.2, rounded to 8: scaled, not shifted.
        DecodeCase{"SixteenBitDefaultMasks",
                   {.width = 3, .bitsPerPixel = 16, .pixels = {0xFF, 0x7F, 0x00, 0x7C, 0x01, 0x00, 0, 0}},
                   Grid(3, {kWhite, kRed, MakePixel(0, 0, 8)}),
                   {false, 16}},
        // 5-6-5 bit fields after a 40-byte header; green 1 of 63 is 4.05, rounded to 4.
        DecodeCase{"SixteenBitFields565",
                   {.width = 3, .bitsPerPixel = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
                    .pixels = {0x00, 0xF8, 0xE0, 0x07, 0x20, 0x00, 0, 0}},
                   Grid(3, {kRed, kGreen, MakePixel(0, 4, 0)}),
                   {false, 16}},
        DecodeCase{"TwentyFourBitPadded",
                   {.width = 2, .height = 2, .bitsPerPixel = 24,
                    .pixels = {0, 0, 255, 0, 255, 0, 0, 0,  //
                               255, 0, 0, 255, 255, 255, 0, 0}},
                   Grid(2, {kBlue, kWhite,  //
                            kRed, kGreen}),
                   {false, 24}},
        // The fourth byte is unused: it makes no transparency.
        DecodeCase{"ThirtyTwoBitIgnoresTheFourthByte",
                   {.width = 2, .bitsPerPixel = 32, .pixels = {0, 0, 255, 0x80, 255, 255, 255, 0}},
                   Grid(2, {kRed, kWhite}),
                   {false, 32}},
        // A V5 header holds its masks; here red is the top byte, alpha the low one.
        DecodeCase{"ThirtyTwoBitFieldsInV5Header",
                   {.headerSize = 124, .width = 2, .bitsPerPixel = 32, .compression = 3,
                    .masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF},
                    .pixels = {0xAA, 0x00, 0x00, 0xFF, 0x00, 0x80, 0x80, 0x80}},
                   Grid(2, {kRed, kGrey}),
                   {false, 32}},
        DecodeCase{"Os2CoreHeaderWithThreeBytePalette",
                   {.headerSize = 12, .width = 2, .bitsPerPixel = 8, .palette = {kRed, kGreen},
                    .pixels = {1, 0, 0, 0}},
                   Grid(2, {kGreen, kRed}),
                   {true, 8}},
        DecodeCase{"Os2Version2Header",
                   {.headerSize = 64, .width = 1, .bitsPerPixel = 8, .palette = {kBlue}, .pixels = {0, 0, 0, 0}},
                   Grid(1, {kBlue}),
                   {true, 8}},
        DecodeCase{"LastRowWithoutItsPadding",
                   {.width = 1, .height = 2, .bitsPerPixel = 24, .pixels = {0, 0, 255, 0, 255, 0, 0}},
                   Grid(1, {kBlue, kRed}),
                   {false, 24}},
        DecodeCase{"PixelsAfterAGap",
                   {.width = 1, .bitsPerPixel = 8, .palette = {kRed, kGreen}, .gap = 6, .pixels = {1, 0, 0, 0}},
                   Grid(1, {kGreen}),
                   {true, 8}},
        // An offset into the headers, or one that leaves no room for the palette,
        // is a writer's mistake: the pixels follow the palette.
        DecodeCase{"PixelOffsetIntoTheHeaders",
                   {.width = 1, .bitsPerPixel = 8, .colorsUsed = 2, .palette = {kRed, kGreen}, .wrongOffset = 20,
                    .pixels = {1, 0, 0, 0}},
                   Grid(1, {kGreen}),
                   {true, 8}},
        DecodeCase{"PixelOffsetLeavingNoRoomForThePalette",
                   {.width = 1, .bitsPerPixel = 8, .colorsUsed = 2, .palette = {kRed, kGreen}, .wrongOffset = 54,
                    .pixels = {1, 0, 0, 0}},
                   Grid(1, {kGreen}),
                   {true, 8}},
        // Bottom row: a run of three, end of line. Middle row: an absolute run of
        // three (padded to a word), a run of one, end of line. Top row: a delta of
        // two to the right, a run of two, end of bitmap. Skipped pixels are entry 0.
        DecodeCase{"Rle8RunsAbsoluteRunsDeltaAndEnd",
                   {.width = 4, .height = 3, .bitsPerPixel = 8, .compression = 1, .palette = kFour,
                    .pixels = {3, 1, 0, 0,                 //
                               0, 3, 2, 3, 2, 0, 1, 3, 0, 0,  //
                               0, 2, 2, 0, 2, 2, 0, 1}},
                   Grid(4, {kBlack, kBlack, kGreen, kGreen,  //
                            kGreen, kBlue, kGreen, kBlue,    //
                            kRed, kRed, kRed, kBlack}),
                   {true, 8}},
        // A run alternates its two nibbles; an absolute run of three nibbles takes
        // two bytes, already a whole word.
        DecodeCase{"Rle4AlternatingRunsAndAbsoluteRun",
                   {.width = 3, .height = 2, .bitsPerPixel = 4, .compression = 2, .palette = kFour,
                    .pixels = {3, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1}},
                   Grid(3, {kBlue, kRed, kGreen,  //
                            kRed, kGreen, kRed}),
                   {true, 4}}),
    kCaseName);

class BmpIsInvalid : public ::testing::TestWithParam<ByteCase> {};

TEST_P(BmpIsInvalid, WithTheBitmapError) {
    try {
        ReadBmp(GetParam().bytes());
        FAIL() << "decoded";
    } catch (const UserError& error) {
        EXPECT_STREQ(error.what(), "Bitmap image is not valid");
    }
}

// One valid 2 x 2 picture at 8 bits that the cases spoil one way each.
BmpFile Valid8() {
    return {.width = 2, .height = 2, .bitsPerPixel = 8, .palette = kFour, .pixels = {1, 2, 0, 0, 3, 0, 0, 0}};
}
BmpFile Valid24() { return {.width = 2, .height = 2, .pixels = std::vector<std::uint8_t>(16, 0x40)}; }
BmpFile ValidRle8(std::vector<std::uint8_t> data) {
    return {.width = 2, .height = 2, .bitsPerPixel = 8, .compression = 1, .palette = kFour, .pixels = std::move(data)};
}
std::vector<std::uint8_t> With(BmpFile file, const std::function<void(BmpFile&)>& change) {
    change(file);
    return file.Bytes();
}
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BmpIsInvalid,
    ::testing::Values(
        ByteCase{"SignatureBA", [] { return Patched(Valid8().Bytes(), 1, 'A'); }},
        ByteCase{"TwoPlanes", [] { return With(Valid8(), [](BmpFile& f) { f.planes = 2; }); }},
        ByteCase{"HeaderOf66Bytes", [] { return With(Valid8(), [](BmpFile& f) { f.headerSize = 66; }); }},
        ByteCase{"WidthZero", [] { return With(Valid8(), [](BmpFile& f) { f.width = 0; }); }},
        ByteCase{"NegativeWidth", [] { return With(Valid8(), [](BmpFile& f) { f.width = -2; }); }},
        ByteCase{"HeightZero", [] { return With(Valid8(), [](BmpFile& f) { f.height = 0; }); }},
        ByteCase{"TwoBitsPerPixel", [] { return With(Valid8(), [](BmpFile& f) { f.bitsPerPixel = 2; }); }},
        ByteCase{"SixtyFourBitsPerPixel", [] { return With(Valid24(), [](BmpFile& f) { f.bitsPerPixel = 64; }); }},
        ByteCase{"Rle8AtFourBits", [] { return With(Valid8(), [](BmpFile& f) { f.bitsPerPixel = 4, f.compression = 1; }); }},
        ByteCase{"BitFieldsAt24Bits", [] { return With(Valid24(), [](BmpFile& f) { f.compression = 3, f.masks = {1, 2, 4}; }); }},
        ByteCase{"EmbeddedJpeg", [] { return With(Valid24(), [](BmpFile& f) { f.compression = 4; }); }},
        // OS/2 2.x calls its Huffman coding 3: it must not be read as bit fields.
        ByteCase{"Os2Huffman", [] {
                        return With(Valid24(), [](BmpFile& f) { f.headerSize = 64, f.bitsPerPixel = 16, f.compression = 3; });
                    }},
        ByteCase{"HeaderCutShort", [] {
                        auto b = Valid8().Bytes();
                        b.resize(30);
                        return b;
                    }},
        ByteCase{"FileOfThirteenBytes", [] {
                        auto b = Valid8().Bytes();
                        b.resize(13);
                        return b;
                    }},
        ByteCase{"PixelsOneByteShort", [] {
                        auto b = Valid24().Bytes();
                        b.resize(b.size() - 3);  // the last row's padding and one byte of its second pixel
                        return b;
                    }},
        ByteCase{"PixelOffsetBeyondTheFile", [] { return Patched(Valid8().Bytes(), 11, 0x10); }},
        ByteCase{"IndexBeyondThePalette", [] { return With(Valid8(), [](BmpFile& f) { f.palette.resize(2); }); }},
        ByteCase{"NoPaletteAtEightBits", [] { return With(Valid8(), [](BmpFile& f) { f.palette.clear(); }); }},
        ByteCase{"RleRunPastTheRowEnd", [] { return ValidRle8({3, 1, 0, 1}).Bytes(); }},
        ByteCase{"RleAbsoluteRunPastTheRowEnd", [] { return ValidRle8({0, 3, 1, 1, 1, 0, 0, 1}).Bytes(); }},
        ByteCase{"RleRunAboveTheTopRow", [] { return ValidRle8({0, 0, 0, 0, 1, 1, 0, 1}).Bytes(); }},
        ByteCase{"RleDeltaOutOfThePicture", [] { return ValidRle8({0, 2, 3, 0, 0, 1}).Bytes(); }},
        ByteCase{"RleDataEndsBeforeTheBitmap", [] { return ValidRle8({2, 1, 0, 0}).Bytes(); }},
        ByteCase{"RleAbsoluteRunCutShort", [] { return ValidRle8({0, 4, 1}).Bytes(); }},
        // Beyond the pixel limit of 30000 x 30000, with only a few bytes of runs.
        ByteCase{"RlePicturePastThePixelLimit", [] {
                        return With(ValidRle8({0, 1}), [](BmpFile& f) { f.width = 30001, f.height = 30000; });
                    }},
        // Within the limit, but the file cannot hold the rows it promises.
        ByteCase{"RowsTheFileCannotHold", [] {
                        return With(Valid24(), [](BmpFile& f) { f.width = 20000, f.height = 20000; });
                    }}),
    kCaseName);

TEST(ReadBmp, ZeroBytesGiveAnEmptyPicture) {
    const Picture picture = ReadBmp({});
    EXPECT_TRUE(picture.empty());
    EXPECT_EQ(picture.width(), 0);
    EXPECT_EQ(picture.height(), 0);
}

}  // namespace
}  // namespace kadrix
