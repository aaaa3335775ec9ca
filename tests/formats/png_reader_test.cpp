#include "formats/png_reader.h"

#include <png.h>
#include <zlib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/image_format_error.h"
#include "formats/png_allocations.h"
#include "support/byte_case.h"
#include "support/picture_grid.h"

namespace kadrix {
namespace {

using namespace kadrix::testing;

// A PNG described by its samples, one list per row (for palette pictures the
// indices), written with libpng.
struct PngLayout {
    int width = 1, height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::vector<unsigned>> rows{};
    std::vector<Pixel> palette{};
    std::vector<std::uint8_t> paletteAlpha{};
    std::optional<png_color_16> transparent{};
};

extern "C" void AppendPngBytes(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
extern "C" void NoPngFlush(png_structp) {}

// Packs samples big-endian at the bit depth, as PNG stores them.
std::vector<std::uint8_t> Pack(const std::vector<unsigned>& samples, int bitDepth) {
    std::vector<std::uint8_t> bytes;
    if (bitDepth == 16) {
        for (unsigned s : samples) bytes.push_back(std::uint8_t(s >> 8)), bytes.push_back(std::uint8_t(s));
        return bytes;
    }
    int used = 8;
    for (unsigned s : samples) {
        if (used == 8) bytes.push_back(0), used = 0;
        used += bitDepth;
        bytes.back() |= std::uint8_t(s << (8 - used));
    }
    return bytes;
}

std::vector<std::uint8_t> Encode(const PngLayout& layout) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPngBytes, NoPngFlush);
    png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (Pixel p : layout.palette) palette.push_back({RedOf(p), GreenOf(p), BlueOf(p)});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!layout.paletteAlpha.empty())
        png_set_tRNS(png, info, layout.paletteAlpha.data(), int(layout.paletteAlpha.size()), nullptr);
    png_color_16 transparent = layout.transparent.value_or(png_color_16{});
    if (layout.transparent) png_set_tRNS(png, info, nullptr, 0, &transparent);
    png_write_info(png, info);
    std::vector<std::vector<std::uint8_t>> packed;
    std::vector<png_bytep> rows;
    for (const auto& row : layout.rows) packed.push_back(Pack(row, layout.bitDepth));
    for (auto& row : packed) rows.push_back(row.data());
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

png_color_16 GreyKey(png_uint_16 grey) { return {0, 0, 0, 0, grey}; }
png_color_16 RgbKey(png_uint_16 red, png_uint_16 green, png_uint_16 blue) { return {0, red, green, blue, 0}; }

constexpr Pixel Grey(std::uint8_t v) { return MakePixel(v, v, v); }

struct DecodeCase {
    const char* name;
    PngLayout layout;
    std::string expected;
    PixelFormat format;
    std::optional<Pixel> transparent = std::nullopt;
};

// Test listings show the case's name, not its bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class PngDecodes : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PngDecodes, ToTheExpectedPixels) {
    const DecodeCase& c = GetParam();
    const Picture picture = ReadPng(Encode(c.layout));
    EXPECT_EQ(Grid(picture), c.expected);
    EXPECT_EQ(picture.format.palette, c.format.palette);
    EXPECT_EQ(picture.format.bitsPerPixel, c.format.bitsPerPixel);
    EXPECT_EQ(picture.transparentColor, c.transparent);
}

const std::vector<Pixel> kFour = {kBlack, kRed, kGreen, kBlue};

INSTANTIATE_TEST_SUITE_P(
    ColourTypes, PngDecodes,
    ::testing::Values(
        // Grey below 8 bits is spread over 0..255: 1 bit by 255, 2 bits by 85, 4 bits by 17.
        DecodeCase{"Grey1", {.width = 2, .colorType = 0, .bitDepth = 1, .rows = {{0, 1}}},
                   Grid(2, {Grey(0), Grey(255)}), {true, 1}},
        DecodeCase{"Grey2", {.width = 4, .colorType = 0, .bitDepth = 2, .rows = {{0, 1, 2, 3}}},
                   Grid(4, {Grey(0), Grey(85), Grey(170), Grey(255)}), {true, 2}},
        DecodeCase{"Grey4", {.width = 2, .colorType = 0, .bitDepth = 4, .rows = {{1, 14}}},
                   Grid(2, {Grey(17), Grey(238)}), {true, 4}},
        DecodeCase{"Grey8", {.width = 2, .colorType = 0, .bitDepth = 8, .rows = {{7, 200}}},
                   Grid(2, {Grey(7), Grey(200)}), {true, 8}},
        // 16-bit samples keep their high byte.
        DecodeCase{"Grey16", {.width = 2, .colorType = 0, .bitDepth = 16, .rows = {{0x12FF, 0xAB01}}},
                   Grid(2, {Grey(0x12), Grey(0xAB)}), {true, 8}},
        DecodeCase{"GreyAlphaShowsStoredGrey", {.width = 2, .colorType = 4, .bitDepth = 8, .rows = {{90, 0, 180, 255}}},
                   Grid(2, {Grey(90), Grey(180)}), {true, 8}},
        DecodeCase{"Rgb8", {.width = 2, .rows = {{255, 0, 0, 1, 2, 3}}},
                   Grid(2, {kRed, MakePixel(1, 2, 3)}), {false, 24}},
        DecodeCase{"Rgb16", {.width = 1, .bitDepth = 16, .rows = {{0x1234, 0x5678, 0x9ABC}}},
                   Grid(1, {MakePixel(0x12, 0x56, 0x9A)}), {false, 24}},
        // A fully transparent pixel shows its stored colour.
        DecodeCase{"RgbAlphaShowsStoredColours", {.width = 2, .colorType = 6, .rows = {{255, 0, 0, 0, 0, 0, 255, 128}}},
                   Grid(2, {kRed, kBlue}), {false, 24}},
        DecodeCase{"RgbAlpha16", {.width = 1, .colorType = 6, .bitDepth = 16, .rows = {{0xFF00, 0x8000, 0x0100, 0}}},
                   Grid(1, {MakePixel(0xFF, 0x80, 0x01)}), {false, 24}},
        DecodeCase{"Palette1", {.width = 3, .colorType = 3, .bitDepth = 1, .rows = {{1, 0, 1}}, .palette = {kRed, kGreen}},
                   Grid(3, {kGreen, kRed, kGreen}), {true, 1}},
        DecodeCase{"Palette2", {.width = 4, .colorType = 3, .bitDepth = 2, .rows = {{3, 2, 1, 0}}, .palette = kFour},
                   Grid(4, {kBlue, kGreen, kRed, kBlack}), {true, 2}},
        DecodeCase{"Palette4", {.width = 2, .colorType = 3, .bitDepth = 4, .rows = {{2, 1}}, .palette = kFour},
                   Grid(2, {kGreen, kRed}), {true, 4}},
        DecodeCase{"Palette8", {.width = 2, .colorType = 3, .bitDepth = 8, .rows = {{3, 1}}, .palette = kFour},
                   Grid(2, {kBlue, kRed}), {true, 8}},
        // Adam7: a 5 x 3 picture whose pixels all differ lands in place.
        DecodeCase{"InterlacedRgb",
                   {.width = 5, .height = 3, .interlaced = true,
                    .rows = {{0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0},
                             {0, 1, 0, 1, 1, 0, 2, 1, 0, 3, 1, 0, 4, 1, 0},
                             {0, 2, 0, 1, 2, 0, 2, 2, 0, 3, 2, 0, 4, 2, 0}}},
                   Grid(5, {MakePixel(0, 0, 0), MakePixel(1, 0, 0), MakePixel(2, 0, 0), MakePixel(3, 0, 0), MakePixel(4, 0, 0),
                            MakePixel(0, 1, 0), MakePixel(1, 1, 0), MakePixel(2, 1, 0), MakePixel(3, 1, 0), MakePixel(4, 1, 0),
                            MakePixel(0, 2, 0), MakePixel(1, 2, 0), MakePixel(2, 2, 0), MakePixel(3, 2, 0), MakePixel(4, 2, 0)}),
                   {false, 24}},
        DecodeCase{"InterlacedGrey2",
                   {.width = 3, .height = 2, .colorType = 0, .bitDepth = 2, .interlaced = true, .rows = {{0, 1, 2}, {3, 2, 1}}},
                   Grid(3, {Grey(0), Grey(85), Grey(170), Grey(255), Grey(170), Grey(85)}), {true, 2}}),
    kCaseName);

// The transparent colour: a single grey or colour from tRNS, read at the file's
// depth the way the samples are; or the one fully transparent palette entry.
INSTANTIATE_TEST_SUITE_P(
    Transparency, PngDecodes,
    ::testing::Values(
        DecodeCase{"GreyLevel8", {.width = 2, .colorType = 0, .rows = {{1, 2}}, .transparent = GreyKey(1)},
                   Grid(2, {Grey(1), Grey(2)}), {true, 8}, Grey(1)},
        DecodeCase{"GreyLevel2IsSpreadLikeTheSamples",
                   {.width = 2, .colorType = 0, .bitDepth = 2, .rows = {{1, 2}}, .transparent = GreyKey(1)},
                   Grid(2, {Grey(85), Grey(170)}), {true, 2}, Grey(85)},
        DecodeCase{"GreyLevel16KeepsItsHighByte",
                   {.width = 1, .colorType = 0, .bitDepth = 16, .rows = {{0xABCD}}, .transparent = GreyKey(0xABCD)},
                   Grid(1, {Grey(0xAB)}), {true, 8}, Grey(0xAB)},
        DecodeCase{"RgbColour",
                   {.width = 1, .rows = {{0, 255, 52}}, .transparent = RgbKey(0, 255, 52)},
                   Grid(1, {MakePixel(0, 255, 52)}), {false, 24}, MakePixel(0, 255, 52)},
        DecodeCase{"RgbColour16",
                   {.width = 1, .bitDepth = 16, .rows = {{0xFFFF, 0x0101, 0}},
                    .transparent = RgbKey(0xFFFF, 0x0101, 0)},
                   Grid(1, {MakePixel(255, 1, 0)}), {false, 24}, MakePixel(255, 1, 0)},
        // Entries past the end of tRNS are opaque.
        DecodeCase{"OneFullyTransparentPaletteEntry",
                   {.width = 2, .colorType = 3, .rows = {{1, 2}}, .palette = kFour, .paletteAlpha = {255, 0}},
                   Grid(2, {kRed, kGreen}), {true, 8}, kRed},
        DecodeCase{"TwoFullyTransparentEntriesGiveNone",
                   {.width = 2, .colorType = 3, .rows = {{1, 2}}, .palette = kFour, .paletteAlpha = {0, 0}},
                   Grid(2, {kRed, kGreen}), {true, 8}},
        DecodeCase{"PartlyTransparentEntryGivesNone",
                   {.width = 2, .colorType = 3, .rows = {{1, 2}}, .palette = kFour, .paletteAlpha = {255, 0, 128}},
                   Grid(2, {kRed, kGreen}), {true, 8}},
        DecodeCase{"NoFullyTransparentEntryGivesNone",
                   {.width = 2, .colorType = 3, .rows = {{1, 2}}, .palette = kFour, .paletteAlpha = {255, 255}},
                   Grid(2, {kRed, kGreen}), {true, 8}}),
    kCaseName);

class PngFails : public ::testing::TestWithParam<ByteCase> {};

TEST_P(PngFails, WithAnImageFormatError) {
    try {
        ReadPng(GetParam().bytes());
        FAIL() << "decoded";
    } catch (const ImageFormatError& error) {
        EXPECT_STREQ(error.what(), "Image format error");
        EXPECT_FALSE(error.reason().empty());
    }
}

std::vector<std::uint8_t> Small() {
    PngLayout layout{.width = 8, .height = 8};
    for (int y = 0; y < 8; ++y) layout.rows.push_back(std::vector<unsigned>(24, unsigned(y * 30)));
    return Encode(layout);
}

// Sets a big-endian 32-bit field.
std::vector<std::uint8_t> With32(std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + std::size_t(i)) = std::uint8_t(value >> (24 - 8 * i));
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PngFails,
    ::testing::Values(
        ByteCase{"NoBytes", [] { return std::vector<std::uint8_t>(); }},
        ByteCase{"NotAPng", [] { return std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}; }},
        ByteCase{"CutInsideTheImageData",
                  [] {
                      auto b = Small();
                      b.resize(b.size() - 20);
                      return b;
                  }},
        ByteCase{"HeaderChecksumWrong",
                  [] {
                      auto b = Small();
                      b[29] ^= 1;
                      return b;
                  }},
        // A wrong width makes the header's checksum wrong as well; libpng stops at either.
        ByteCase{"BeyondThePixelLimit", [] { return With32(With32(Small(), 16, 40000), 20, 40000); }},
        ByteCase{"NoEndChunk",
                  [] {
                      auto b = Small();
                      b.resize(b.size() - 12);
                      return b;
                  }}),
    kCaseName);

// Small() with another size in its header, the header's checksum made right
// so that libpng takes the size as written.
std::vector<std::uint8_t> SmallClaiming(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> b = With32(With32(Small(), 16, width), 20, height);
    return With32(b, 29, png_uint_32(crc32(crc32(0, nullptr, 0), b.data() + 12, 17)));
}

// A chunk with its length, type, data and checksum.
std::vector<std::uint8_t> Chunk(const char (&type)[5], const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> chunk = With32(std::vector<std::uint8_t>(4), 0, std::uint32_t(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const auto crc = png_uint_32(crc32(crc32(0, nullptr, 0), chunk.data() + 4, uInt(chunk.size() - 4)));
    chunk.resize(chunk.size() + 4);
    return With32(chunk, chunk.size() - 4, crc);
}

constexpr std::size_t kIhdrEnd = 33;  // the signature and the whole IHDR chunk

// A header promising far more pixels than the image data could inflate to is
// refused before the picture is allocated.
TEST(ReadPng, RefusesAHeaderTheImageDataCannotFill) {
    try {
        ReadPng(SmallClaiming(20000, 20000));
        FAIL() << "decoded";
    } catch (const ImageFormatError& error) {
        EXPECT_EQ(error.reason(), "image data too short for the picture");
    }
}

// What libpng may hold at once for the small pictures below: its own state,
// zlib's window and a few rows, far less than any chunk or row they claim.
constexpr std::size_t kSmallReadBytes = 1 << 20;

// Found by the fuzzer: a text chunk whose length field claims 1.9 GB made
// libpng allocate that much for a file of a few hundred bytes. Chunks the
// reader does not use are now skipped unread; libpng's allocations show
// whether the claim was believed.
TEST(ReadPng, SkipsATextChunkClaimingTwoGigabytesWithoutAllocatingIt) {
    std::vector<std::uint8_t> b = Small();
    const std::vector<std::uint8_t> claim = {0x74, 0x00, 0x00, 0x74, 'i', 'T', 'X', 't', 'L', 'i', 'c', 0, 1, 0};
    b.insert(b.begin() + kIhdrEnd, claim.begin(), claim.end());
    PngAllocations allocations;
    EXPECT_THROW(ReadPng(b, allocations), ImageFormatError);
    EXPECT_LT(allocations.peak, kSmallReadBytes);
    EXPECT_EQ(allocations.current, 0u) << "left allocated after the error";
}

// A complete, well-formed text chunk of 5 MB, over the reader's 4 MB cap for
// chunks, is passed over: the picture reads as if it were not there, and
// libpng never holds the chunk. (The cap alone would not do it: libpng only
// warns about a text chunk over it, then allocates it anyway.)
TEST(ReadPng, PassesOverAWholeAncillaryChunkLongerThanTheChunkCap) {
    std::vector<std::uint8_t> text(5'000'000, 'x');
    text[7] = 0;  // the keyword "xxxxxxx"
    const std::vector<std::uint8_t> chunk = Chunk("tEXt", text);
    std::vector<std::uint8_t> b = Small();
    b.insert(b.begin() + kIhdrEnd, chunk.begin(), chunk.end());
    PngAllocations allocations;
    EXPECT_EQ(Grid(ReadPng(b, allocations)), Grid(ReadPng(Small())));
    EXPECT_LT(allocations.peak, kSmallReadBytes);
    EXPECT_EQ(allocations.current, 0u);
}

// libpng takes no side longer than a million pixels, and refuses a longer one
// with the header, before it allocates rows: a row 4000001 pixels long would
// take it 24 MB before the reader could compare the image data with the size.
TEST(ReadPng, RefusesASideBeyondAMillionPixelsBeforeAllocatingRows) {
    PngAllocations allocations;
    EXPECT_THROW(ReadPng(SmallClaiming(4'000'001, 1), allocations), ImageFormatError);
    EXPECT_LT(allocations.peak, kSmallReadBytes);
}

// A side of exactly a million pixels is still read: the side limit is no
// tighter than that.
TEST(ReadPng, ReadsASideOfAMillionPixels) {
    PngLayout layout{.width = 1'000'000, .colorType = PNG_COLOR_TYPE_GRAY, .bitDepth = 1};
    layout.rows = {std::vector<unsigned>(1'000'000, 0)};
    layout.rows[0].back() = 1;
    const Picture picture = ReadPng(Encode(layout));
    ASSERT_EQ(picture.width(), 1'000'000);
    EXPECT_EQ(picture.at(0, 0), Grey(0));
    EXPECT_EQ(picture.at(999'999, 0), Grey(255));
}

// A header within libpng's sides but beyond the picture limit is refused with
// a text that gives the picture's size and the limit, shown as it is.
TEST(ReadPng, APictureBeyondThePictureLimitSaysItsSizeAndTheLimit) {
    try {
        ReadPng(SmallClaiming(40000, 40000));
        FAIL() << "decoded";
    } catch (const PictureTooLarge& error) {
        EXPECT_STREQ(error.what(), "The picture is 1600 megapixels; Kadrix opens pictures up to 900");
        EXPECT_EQ(error.reason(), "picture too large");
        EXPECT_TRUE(error.namesCause());
    }
}

// Megapixels are rounded up, so that a picture just over the limit never reads
// as the limit; the failures that say nothing more do not name a cause.
TEST(PictureTooLarge, GivesTheSizeInWholeMegapixelsRoundedUp) {
    EXPECT_STREQ(PictureTooLarge(12240, 16320, "r").what(),
                 "The picture is 200 megapixels; Kadrix opens pictures up to 900");
    EXPECT_STREQ(PictureTooLarge(30001, 30000, "r").what(),
                 "The picture is 901 megapixels; Kadrix opens pictures up to 900");
    EXPECT_STREQ(PictureTooLarge(4294967295u, 4294967295u, "r").what(),
                 "The picture is 18446744065120 megapixels; Kadrix opens pictures up to 900");
    EXPECT_NO_THROW(CheckPictureLimit(30000, 30000));
    EXPECT_THROW(CheckPictureLimit(30000, 30001), PictureTooLarge);
    EXPECT_THROW(CheckPictureLimit(kMaxPicturePixels + 1, 1), PictureTooLarge);
    EXPECT_FALSE(ImageFormatError("r").namesCause());
}

}  // namespace
}  // namespace kadrix
