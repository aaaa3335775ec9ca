#include "formats/webp_reader.h"

#include <webp/encode.h>
#include <webp/mux.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/picture_limit.h"
#include "formats/image_format_error.h"
#include "formats/picture_file.h"
#include "formats/picture_metadata.h"
#include "formats/reader_refusals.h"
#include "support/picture_grid.h"

namespace kadrix {
namespace {

using namespace kadrix::testing;

// Samples R, G, B, A of a picture, row by row.
struct Rgba {
    int width, height;
    std::vector<std::uint8_t> samples;
};

Rgba Fill(int width, int height, std::uint32_t (*argbAt)(int x, int y)) {
    Rgba image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = argbAt(x, y);
            image.samples.insert(image.samples.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p),
                                                       std::uint8_t(p >> 24)});
        }
    return image;
}

std::vector<std::uint8_t> Take(std::uint8_t* output, std::size_t size) {
    std::vector<std::uint8_t> bytes(output, output + size);
    WebPFree(output);
    EXPECT_FALSE(bytes.empty()) << "libwebp failed to encode";
    return bytes;
}

std::vector<std::uint8_t> Lossless(const Rgba& image) {
    std::uint8_t* output = nullptr;
    const std::size_t size =
        WebPEncodeLosslessRGBA(image.samples.data(), image.width, image.height, image.width * 4, &output);
    return Take(output, size);
}

std::vector<std::uint8_t> LossyWithAlpha(const Rgba& image) {
    std::uint8_t* output = nullptr;
    const std::size_t size = WebPEncodeRGBA(image.samples.data(), image.width, image.height, image.width * 4, 90, &output);
    return Take(output, size);
}

std::vector<std::uint8_t> Lossy(const Rgba& image) {
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < image.samples.size(); i += 4)
        rgb.insert(rgb.end(), image.samples.begin() + std::ptrdiff_t(i), image.samples.begin() + std::ptrdiff_t(i) + 3);
    std::uint8_t* output = nullptr;
    const std::size_t size = WebPEncodeRGB(rgb.data(), image.width, image.height, image.width * 3, 90, &output);
    return Take(output, size);
}

// An animation of lossless frames, each shown for 100 ms.
std::vector<std::uint8_t> Animation(const std::vector<Rgba>& frames) {
    WebPAnimEncoderOptions options;
    EXPECT_TRUE(WebPAnimEncoderOptionsInit(&options));
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(frames[0].width, frames[0].height, &options);
    WebPConfig config;
    EXPECT_TRUE(WebPConfigInit(&config));
    config.lossless = 1;
    config.exact = 1;
    int timestamp = 0;
    for (const Rgba& frame : frames) {
        WebPPicture picture;
        EXPECT_TRUE(WebPPictureInit(&picture));
        picture.use_argb = 1;
        picture.width = frame.width;
        picture.height = frame.height;
        EXPECT_TRUE(WebPPictureImportRGBA(&picture, frame.samples.data(), frame.width * 4));
        EXPECT_TRUE(WebPAnimEncoderAdd(encoder, &picture, timestamp, &config)) << WebPAnimEncoderGetError(encoder);
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    EXPECT_TRUE(WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr));
    WebPData data;
    WebPDataInit(&data);
    EXPECT_TRUE(WebPAnimEncoderAssemble(encoder, &data)) << WebPAnimEncoderGetError(encoder);
    WebPAnimEncoderDelete(encoder);
    std::vector<std::uint8_t> bytes(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return bytes;
}

// The file with ICCP and EXIF chunks added (either left out when empty).
std::vector<std::uint8_t> WithChunks(const std::vector<std::uint8_t>& webp, const std::vector<std::uint8_t>& icc,
                                     const std::vector<std::uint8_t>& exif) {
    const WebPData image{webp.data(), webp.size()};
    WebPMux* mux = WebPMuxCreate(&image, 1);
    EXPECT_NE(mux, nullptr);
    const WebPData iccData{icc.data(), icc.size()}, exifData{exif.data(), exif.size()};
    if (!icc.empty()) {
        EXPECT_EQ(WebPMuxSetChunk(mux, "ICCP", &iccData, 1), WEBP_MUX_OK);
    }
    if (!exif.empty()) {
        EXPECT_EQ(WebPMuxSetChunk(mux, "EXIF", &exifData, 1), WEBP_MUX_OK);
    }
    WebPData assembled;
    WebPDataInit(&assembled);
    EXPECT_EQ(WebPMuxAssemble(mux, &assembled), WEBP_MUX_OK);
    WebPMuxDelete(mux);
    std::vector<std::uint8_t> bytes(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    return bytes;
}

Picture Read(const std::vector<std::uint8_t>& bytes) {
    PictureMetadata metadata;
    return ReadWebp(bytes, metadata);
}

// Five distinct opaque colours a row, three rows.
std::uint32_t Distinct(int x, int y) { return 0xFF000000u | std::uint32_t(x * 50) << 16 | std::uint32_t(y * 100) << 8 | 7u; }

TEST(ReadWebp, LosslessGivesTheExactPixels) {
    const Picture picture = Read(Lossless(Fill(5, 3, Distinct)));
    EXPECT_EQ(Grid(picture),
              Grid(5, {MakePixel(0, 0, 7), MakePixel(50, 0, 7), MakePixel(100, 0, 7), MakePixel(150, 0, 7), MakePixel(200, 0, 7),
                       MakePixel(0, 100, 7), MakePixel(50, 100, 7), MakePixel(100, 100, 7), MakePixel(150, 100, 7), MakePixel(200, 100, 7),
                       MakePixel(0, 200, 7), MakePixel(50, 200, 7), MakePixel(100, 200, 7), MakePixel(150, 200, 7), MakePixel(200, 200, 7)}));
    EXPECT_EQ(picture.format.palette, false);
    EXPECT_EQ(picture.format.bitsPerPixel, 24);
    EXPECT_FALSE(picture.transparentColor);
}

// Each colour c of alpha a shows as (c * a + 255 * (255 - a) + 127) / 255.
std::uint32_t Translucent(int x, int) {
    static constexpr std::uint32_t kPixels[] = {
        0xFFFF0000,  // opaque red stays red
        0x00123456,  // fully transparent: white whatever the colour
        0x80000000,  // black at 128: (0 + 255 * 127 + 127) / 255 = 127
        0x400080FF,  // at 64: 0 -> (0 + 255 * 191 + 127) / 255 = 191;
                     // 128 -> (8192 + 48705 + 127) / 255 = 223.6 -> 223; 255 -> 255
        0x01FF0000,  // at 1: red 255 stays 255, 0 -> (0 + 255 * 254 + 127) / 255 = 254
    };
    return kPixels[x];
}

TEST(ReadWebp, LosslessAlphaOverWhiteExactly) {
    EXPECT_EQ(Grid(Read(Lossless(Fill(5, 1, Translucent)))),
              Grid(5, {kRed, kWhite, MakePixel(127, 127, 127), MakePixel(191, 223, 255), MakePixel(255, 254, 254)}));
}

std::uint32_t Quadrants(int x, int y) {
    if (y < 16) return x < 16 ? 0xFFFF0000 : 0xFF00FF00;
    return x < 16 ? 0xFF0000FF : 0xFF808080;
}

// Lossy coding at quality 90 moves a flat area's colour by a few levels, and
// YUV 4:2:0 and back a few more; 12 of 255 per sample covers it with room.
constexpr int kLossyTolerance = 12;

::testing::AssertionResult Near(Pixel actual, Pixel expected) {
    const int d = std::max({std::abs(RedOf(actual) - RedOf(expected)), std::abs(GreenOf(actual) - GreenOf(expected)),
                            std::abs(BlueOf(actual) - BlueOf(expected))});
    if (d <= kLossyTolerance) return ::testing::AssertionSuccess();
    char text[64];
    std::snprintf(text, sizeof text, "%06X is not near %06X", unsigned(actual & 0xFFFFFF), unsigned(expected & 0xFFFFFF));
    return ::testing::AssertionFailure() << text;
}

TEST(ReadWebp, LossyGivesColoursCloseToTheSource) {
    const Picture picture = Read(Lossy(Fill(32, 32, Quadrants)));
    ASSERT_EQ(picture.width(), 32);
    ASSERT_EQ(picture.height(), 32);
    EXPECT_TRUE(Near(picture.at(8, 8), kRed));
    EXPECT_TRUE(Near(picture.at(24, 8), kGreen));
    EXPECT_TRUE(Near(picture.at(8, 24), kBlue));
    EXPECT_TRUE(Near(picture.at(24, 24), MakePixel(128, 128, 128)));
}

// Lossy colours with lossless alpha (libwebp's default for WebPEncodeRGBA):
// left half opaque red, right half black at alpha 128, which shows as 127.
TEST(ReadWebp, LossyAlphaOverWhite) {
    const Picture picture = Read(LossyWithAlpha(Fill(32, 32, [](int x, int) { return x < 16 ? 0xFFFF0000u : 0x80000000u; })));
    EXPECT_TRUE(Near(picture.at(8, 16), kRed));
    EXPECT_TRUE(Near(picture.at(24, 16), MakePixel(127, 127, 127)));
}

// The first frame as the canvas shows it: red on the left, transparent (so
// white) on the right; the second frame, all blue, is not shown.
TEST(ReadWebp, AnAnimationGivesItsFirstFrame) {
    const std::vector<std::uint8_t> bytes =
        Animation({Fill(4, 2, [](int x, int) { return x < 2 ? 0xFFFF0000u : 0x00000000u; }),
                   Fill(4, 2, [](int, int) { return 0xFF0000FFu; })});
    EXPECT_EQ(Grid(Read(bytes)), Grid(4, {kRed, kRed, kWhite, kWhite, kRed, kRed, kWhite, kWhite}));
}

// An animation built frame by frame: a 6 x 4 canvas whose first frame, 2 x 2
// red, lies at (2, 2); the second, blue, covers the canvas.
std::vector<std::uint8_t> AnimationWithAnOffsetFrame() {
    WebPMux* mux = WebPMuxNew();
    EXPECT_EQ(WebPMuxSetCanvasSize(mux, 6, 4), WEBP_MUX_OK);
    const WebPMuxAnimParams params{0xFFFFFFFF, 0};
    EXPECT_EQ(WebPMuxSetAnimationParams(mux, &params), WEBP_MUX_OK);
    const std::vector<std::uint8_t> red = Lossless(Fill(2, 2, [](int, int) { return 0xFFFF0000u; }));
    const std::vector<std::uint8_t> blue = Lossless(Fill(6, 4, [](int, int) { return 0xFF0000FFu; }));
    const WebPMuxFrameInfo first{{red.data(), red.size()}, 2, 2, 100, WEBP_CHUNK_ANMF, WEBP_MUX_DISPOSE_NONE,
                                 WEBP_MUX_BLEND, {}};
    const WebPMuxFrameInfo second{{blue.data(), blue.size()}, 0, 0, 100, WEBP_CHUNK_ANMF, WEBP_MUX_DISPOSE_NONE,
                                  WEBP_MUX_BLEND, {}};
    EXPECT_EQ(WebPMuxPushFrame(mux, &first, 1), WEBP_MUX_OK);
    EXPECT_EQ(WebPMuxPushFrame(mux, &second, 1), WEBP_MUX_OK);
    WebPData assembled;
    WebPDataInit(&assembled);
    EXPECT_EQ(WebPMuxAssemble(mux, &assembled), WEBP_MUX_OK);
    WebPMuxDelete(mux);
    std::vector<std::uint8_t> bytes(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    return bytes;
}

// What the first frame leaves uncovered is transparent, so white.
TEST(ReadWebp, AnAnimationsFirstFrameInPlaceOnTheCanvas) {
    EXPECT_EQ(Grid(Read(AnimationWithAnOffsetFrame())),
              Grid(6, {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite,
                       kWhite, kWhite, kWhite, kWhite, kWhite, kWhite,
                       kWhite, kWhite, kRed, kRed, kWhite, kWhite,
                       kWhite, kWhite, kRed, kRed, kWhite, kWhite}));
}

const std::vector<std::uint8_t> kIcc = [] {
    std::vector<std::uint8_t> icc;
    for (int i = 0; i < 200; ++i) icc.push_back(std::uint8_t(i * 3));
    return icc;
}();
const std::vector<std::uint8_t> kTiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};

std::vector<std::uint8_t> ExifWithSignature() {
    std::vector<std::uint8_t> exif{'E', 'x', 'i', 'f', 0, 0};
    // Grown and copied into: GCC 12 warns wrongly (-Warray-bounds) of an insert here.
    exif.resize(exif.size() + kTiff.size());
    std::copy(kTiff.begin(), kTiff.end(), exif.end() - std::ptrdiff_t(kTiff.size()));
    return exif;
}

TEST(ReadWebp, TheIccProfileAndTheExifBlockFromItsTiffHeader) {
    PictureMetadata metadata;
    const Picture picture = ReadWebp(WithChunks(Lossless(Fill(5, 3, Distinct)), kIcc, ExifWithSignature()), metadata);
    EXPECT_EQ(Grid(picture), Grid(Read(Lossless(Fill(5, 3, Distinct)))));
    EXPECT_EQ(metadata.iccProfile, kIcc);
    EXPECT_EQ(metadata.exif, kTiff);
}

TEST(ReadWebp, AnExifBlockWithoutSignatureIsKeptWhole) {
    PictureMetadata metadata;
    ReadWebp(WithChunks(Lossy(Fill(32, 32, Quadrants)), {}, kTiff), metadata);
    EXPECT_TRUE(metadata.iccProfile.empty());
    EXPECT_EQ(metadata.exif, kTiff);
}

TEST(ReadWebp, AnAnimationsMetadataToo) {
    PictureMetadata metadata;
    ReadWebp(WithChunks(Animation({Fill(2, 2, Quadrants), Fill(2, 2, Distinct)}), kIcc, kTiff), metadata);
    EXPECT_EQ(metadata.iccProfile, kIcc);
    EXPECT_EQ(metadata.exif, kTiff);
}

TEST(ReadWebp, NoMetadataLeavesBothEmpty) {
    PictureMetadata metadata{{1}, {2}};
    ReadWebp(Lossless(Fill(5, 3, Distinct)), metadata);
    EXPECT_TRUE(metadata.iccProfile.empty());
    EXPECT_TRUE(metadata.exif.empty());
}

// Writes a 24-bit little-endian field.
void Put24(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 3; ++i) bytes.at(at + std::size_t(i)) = std::uint8_t(value >> (8 * i));
}

// A single picture is at most 16384 pixels a side, but an animation's canvas
// (VP8X: two 24-bit fields, width - 1 and height - 1, at 24 and 27) may claim
// a square just over the picture limit, 30001 x 30001 for 900 million pixels,
// and libwebp's demuxer takes it: the reader refuses it before allocating a
// picture of that size.
TEST(ReadWebp, RefusesACanvasBeyondThePictureLimitBeforeAllocating) {
    std::vector<std::uint8_t> bytes = Animation({Fill(2, 2, Quadrants), Fill(2, 2, Distinct)});
    ASSERT_TRUE(std::equal(bytes.begin() + 12, bytes.begin() + 16, "VP8X"));
    const auto side = std::uint32_t(std::sqrt(double(kMaxPicturePixels))) + 1;
    static_assert(kMaxPicturePixels < (std::uint64_t(1) << 48), "a square over the limit fits VP8X's fields");
    Put24(bytes, 24, side - 1);
    Put24(bytes, 27, side - 1);
    PictureMetadata metadata;
    try {
        ReadWebp(bytes, metadata);
        FAIL() << "decoded";
    } catch (const ImageFormatError& error) {
        EXPECT_EQ(error.reason(), "picture too large");
    }
}

struct WebpFiles {
    static Picture Read(std::span<const std::uint8_t> bytes, PictureMetadata& metadata,
                        const std::atomic<bool>* stop) {
        return ReadWebp(bytes, metadata, stop);
    }
    // One file of each kind the reader takes.
    static std::vector<SampleFile> Samples(std::string&) {
        return {
            {"Lossless", Lossless(Fill(5, 3, Distinct)), 5},
            {"LosslessAlpha", Lossless(Fill(5, 1, Translucent)), 5},
            {"Lossy", Lossy(Fill(32, 32, Quadrants)), 32},
            {"LossyAlpha", LossyWithAlpha(Fill(16, 16, Quadrants)), 16},
            {"Animation", Animation({Fill(4, 2, Quadrants), Fill(4, 2, Distinct)}), 4},
            {"AnimationWithAnOffsetFrame", AnimationWithAnOffsetFrame(), 6},
            {"WithMetadata", WithChunks(Lossy(Fill(16, 16, Quadrants)), kIcc, ExifWithSignature()), 16},
        };
    }
    static std::vector<SampleFile> NoFiles() {
        return {{"no bytes", {}},
                {"a RIFF header alone", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'}},
                {"a GIF header", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}}};
    }
    static constexpr std::size_t kSignatureByte = 0;  // in "RIFF"
    // libwebp's demuxer takes only a whole file: every cut and every flip is tried.
    static constexpr std::size_t kCuts = 0, kFlips = 0;
};
INSTANTIATE_TYPED_TEST_SUITE_P(Webp, ReaderRefusals, WebpFiles);

}  // namespace
}  // namespace kadrix
