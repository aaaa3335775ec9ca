/*
 * Builds small GIF files in memory with giflib and checks what ReadGif makes of them. A GifLayout
 * describes the screen, the colour tables and the frames; Encode turns it into bytes, and some
 * cases then patch or cut those bytes at fixed offsets. Cases carry their bytes as functions, so a
 * file is encoded when its test runs. GifDecodes compares the picture, written out by Grid, with
 * the expected text, while GifFails passes only if reading throws a format error.
 */
#include "formats/gif_reader.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "formats/image_format_error.h"
#include "support/byte_case.h"
#include "support/picture_grid.h"

namespace kadrix {
namespace {

using namespace kadrix::testing;

struct GifFrame {
    int left = 0, top = 0, width = 1, height = 1;
    bool interlace = false;
    // Empty means the frame has no table of its own and its indices refer to the global one.
    std::vector<Pixel> localColors{};
    std::vector<GifPixelType> indices{};  // row by row, top to bottom
    // Negative writes no graphics control extension; 0 is a real index and does write one.
    int transparentIndex = -1;
};

struct GifLayout {
    int screenWidth = 1, screenHeight = 1;
    std::vector<Pixel> globalColors{};
    // May be empty: the file then ends straight after its header and global table.
    std::vector<GifFrame> frames{};
};

// giflib's output callback. UserData is the vector given to EGifOpen, and returning the full
// length tells giflib that the write succeeded.
extern "C" int AppendGifBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// A colour table of giflib's kind: its size a power of two.
ColorMapObject* ColorMap(const std::vector<Pixel>& colors) {
    // A null map makes giflib write the descriptor without a colour table.
    if (colors.empty()) return nullptr;
    std::vector<GifColorType> entries;
    for (Pixel p : colors) entries.push_back({RedOf(p), GreenOf(p), BlueOf(p)});
    // GifMakeMapObject copies the entries, and returns null for a count that is not a power of
    // two, so tables here need 2, 4, 8, 16 and so on colours.
    return GifMakeMapObject(int(entries.size()), entries.data());
}

// Encodes with giflib. Interlaced frames are written in their stored row order:
// every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
std::vector<std::uint8_t> Encode(const GifLayout& layout) {
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
    // Selects GIF89a, the version that has graphics control extensions. It must precede the screen
    // descriptor, because that call writes the version into the header.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = ColorMap(layout.globalColors);
    EGifPutScreenDesc(gif, layout.screenWidth, layout.screenHeight, 8, 0, global);
    for (const GifFrame& f : layout.frames) {
        if (f.transparentIndex >= 0) {
            // The flag byte 1 says that a transparent index follows; the two zeros are the delay.
            // The block applies to the next image, so it goes before the image descriptor.
            const GifByteType control[] = {1, 0, 0, GifByteType(f.transparentIndex)};
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        }
        ColorMapObject* local = ColorMap(f.localColors);
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local);
        std::vector<int> order;
        if (f.interlace) {
            // For 10 rows this gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < f.height; y += step) order.push_back(y);
        } else {
            for (int y = 0; y < f.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            // The row is copied because EGifPutLine takes a mutable pointer and masks the pixels
            // in place. The indices must hold width * height entries, or this reads past their
            // end.
            std::vector<GifPixelType> row(f.indices.begin() + y * f.width, f.indices.begin() + (y + 1) * f.width);
            EGifPutLine(gif, row.data(), f.width);
        }
        // giflib made its own copy of the table for the descriptor, so this one is still ours to
        // free; null is accepted.
        GifFreeMapObject(local);
    }
    // Closing writes the trailer byte into out, so it must happen before out is returned.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(global);
    return out;
}

const std::vector<Pixel> kFour = {kBlack, kRed, kGreen, kBlue};

// Level i * 16 fits a byte up to i = 15 (240); a 17th entry would wrap round to 0.
std::vector<Pixel> Greys(int count) {
    std::vector<Pixel> greys;
    for (int i = 0; i < count; ++i) greys.push_back(MakePixel(std::uint8_t(i * 16), std::uint8_t(i * 16), std::uint8_t(i * 16)));
    return greys;
}

struct DecodeCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> bytes;
    std::string expected;
};

// Test listings show the case's name, not its bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class GifDecodes : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(GifDecodes, ToTheExpectedPixels) {
    const Picture picture = ReadGif(GetParam().bytes());
    EXPECT_EQ(Grid(picture), GetParam().expected);
    // The format describes the file, not the pixels, and holds for a file without a colour table
    // too.
    EXPECT_TRUE(picture.format.palette);
    EXPECT_EQ(picture.format.bitsPerPixel, 8);
    // Holds even for the case whose control block names a transparent index.
    EXPECT_FALSE(picture.transparentColor);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, GifDecodes,
    ::testing::Values(
        // A frame exactly the screen's size is the picture, wherever its offset puts it.
        DecodeCase{"FrameOfTheScreensSizeIgnoresItsOffset",
                   [] { return Encode({2, 2, kFour, {{.left = 1, .top = 1, .width = 2, .height = 2, .indices = {1, 2, 3, 0}}}}); },
                   Grid(2, {kRed, kGreen,  //
                            kBlue, kBlack})},
        DecodeCase{"SmallerFramePaintedOnWhiteAtItsOffset",
                   [] { return Encode({4, 3, kFour, {{.left = 1, .top = 1, .width = 2, .height = 1, .indices = {1, 2}}}}); },
                   Grid(4, {kWhite, kWhite, kWhite, kWhite,  //
                            kWhite, kRed, kGreen, kWhite,    //
                            kWhite, kWhite, kWhite, kWhite})},
        DecodeCase{"FrameClippedAtTheScreensEdges",
                   [] { return Encode({3, 2, kFour, {{.left = 2, .top = 1, .width = 2, .height = 2, .indices = {1, 2, 3, 1}}}}); },
                   Grid(3, {kWhite, kWhite, kWhite,  //
                            kWhite, kWhite, kRed})},
        DecodeCase{"FrameOutsideTheScreen",
                   [] { return Encode({2, 1, kFour, {{.left = 5, .top = 5, .indices = {1}}}}); },
                   Grid(2, {kWhite, kWhite})},
        DecodeCase{"InterlacedRowsLandInPlace",
                   [] {
                       // Each pixel's index is its row number, so a misplaced row shows: left in
                       // stored order, the second row would be g[8] instead of g[1]. The table has
                       // 16 greys because 10 is not a power of two.
                       return Encode({1, 10, Greys(16),
                                      {{.width = 1, .height = 10, .interlace = true, .indices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}}});
                   },
                   [] {
                       const std::vector<Pixel> g = Greys(16);
                       return Grid(1, {g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9]});
                   }()},
        DecodeCase{"OnlyTheFirstFrame",
                   [] { return Encode({2, 1, kFour, {{.width = 2, .indices = {1, 2}}, {.width = 2, .indices = {3, 3}}}}); },
                   Grid(2, {kRed, kGreen})},
        DecodeCase{"TransparentIndexShowsItsColour",
                   [] { return Encode({2, 1, kFour, {{.width = 2, .indices = {1, 2}, .transparentIndex = 1}}}); },
                   Grid(2, {kRed, kGreen})},
        DecodeCase{"LocalColourTableBeforeTheGlobalOne",
                   [] { return Encode({2, 1, {kBlack, kWhite}, {{.width = 2, .localColors = {kRed, kGreen}, .indices = {0, 1}}}}); },
                   Grid(2, {kRed, kGreen})},
        // The global table's flag cleared and its six bytes cut out: no table at all.
        DecodeCase{"NoColourTableShowsBlack",
                   [] {
                       std::vector<std::uint8_t> b = Encode({2, 1, {kRed, kGreen}, {{.width = 2, .indices = {0, 1}}}});
                       // Byte 10 is the screen descriptor's packed field, whose top bit announces
                       // the global table.
                       b[10] &= 0x7F;
                       // The signature takes 6 bytes and the screen descriptor 7, so the table
                       // starts at 13; two colours of three bytes end before 19.
                       b.erase(b.begin() + 13, b.begin() + 19);
                       return b;
                   },
                   Grid(2, {kBlack, kBlack})}),
    kCaseName);

class GifFails : public ::testing::TestWithParam<ByteCase> {};

TEST_P(GifFails, WithAnImageFormatError) {
    try {
        ReadGif(GetParam().bytes());
        FAIL() << "decoded";
    } catch (const PictureTooLarge& error) {
        // A screen beyond the picture limit says its size.
        EXPECT_STREQ(error.what(), "The picture is 4295 megapixels; Kadrix opens pictures up to 900");
        // This handler stands before the one for ImageFormatError, its base class, which would
        // otherwise catch the error and expect the general message. 65535 * 65535 is 4,294,836,225
        // pixels, hence 4295 megapixels.
        EXPECT_EQ(error.reason(), "logical screen too large");
    } catch (const ImageFormatError& error) {
        EXPECT_STREQ(error.what(), "Image format error");
        // The user's text is the same for these faults, so the reason is what tells them apart.
        EXPECT_FALSE(error.reason().empty());
    }
}

// A valid file that the header cases below damage in one place, so that only the damage can cause
// the failure.
std::vector<std::uint8_t> OneFrame() { return Encode({2, 2, kFour, {{.width = 2, .height = 2, .indices = {1, 2, 3, 0}}}}); }

INSTANTIATE_TEST_SUITE_P(
    Faults, GifFails,
    ::testing::Values(
        ByteCase{"NoBytes", [] { return std::vector<std::uint8_t>(); }},
        ByteCase{"NotAGif", [] { return std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0, 0}; }},
        ByteCase{"NoImage", [] { return Encode({2, 2, kFour, {}}); }},
        ByteCase{"ScreenOfZeroWidth",
                  [] {
                      auto b = OneFrame();
                      // Bytes 6 and 7 hold the screen's width, low byte first; 8 and 9 hold its
                      // height.
                      b[6] = b[7] = 0;
                      return b;
                  }},
        // 65535 x 65535 is beyond the 30000 x 30000 pixels a picture may have.
        ByteCase{"ScreenPastThePixelLimit",
                  [] {
                      auto b = OneFrame();
                      b[6] = b[7] = b[8] = b[9] = 0xFF;
                      return b;
                  }},
        ByteCase{"PixelDataCutShort",
                  [] {
                      auto b = Encode({8, 8, Greys(16), {{.width = 8, .height = 8, .indices = std::vector<GifPixelType>(64, 5)}}});
                      // The last two bytes are the block terminator and the trailer, so cutting
                      // six also removes the end of the compressed data.
                      b.resize(b.size() - 6);
                      return b;
                  }}),
    kCaseName);

}  // namespace
}  // namespace kadrix
