#include "formats/jpeg_library.h"

#include <cstddef>

#include <jpeglib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "support/jpeg_test_support.h"

namespace kadrix {
namespace {

using namespace kadrix::testing;

const std::string kData = KADRIX_TEST_DATA;

// A picture with detail in every channel, so that encodings differ when any
// parameter does.
Picture Colourful(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.set(x, y, MakePixel(std::uint8_t(x * 255 / std::max(width - 1, 1)), std::uint8_t(y * 255 / std::max(height - 1, 1)),
                                        std::uint8_t((x * 7 + y * 13) % 256)));
    return picture;
}

Picture Decoded(const std::vector<std::uint8_t>& bytes) {
    Picture picture;
    DecodeJpeg(bytes, picture);
    return picture;
}

std::string ErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const UserError& error) {
        return error.what();
    }
    return "no error";
}


// The file of a 240 x 320 picture at quality 70 is a baseline JFIF 1.01 file
// with 4:2:0 sampling, the standard Huffman tables and no other marker.
TEST(EncodeJpeg, WritesABaselineJfifFileWith420Sampling) {
    const std::vector<std::uint8_t> file = EncodeJpeg(Colourful(240, 320), 70, false);

    std::vector<int> markers;
    for (const Segment& s : Segments(file)) markers.push_back(s.marker);
    // SOI, APP0, two DQT, SOF0, four DHT, SOS, EOI.
    EXPECT_EQ(markers, (std::vector<int>{0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA, 0xD9}));

    // "JFIF\0", version 1.01, density unit 0, density 1 x 1, no thumbnail.
    const Segment app0 = SegmentsOf(file, 0xE0).at(0);
    EXPECT_EQ(app0.body, (std::vector<std::uint8_t>{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));

    // 8-bit samples, height 320, width 240, three components: Y 2x2 with table 0,
    // Cb and Cr 1x1 with table 1.
    const Segment sof = SegmentsOf(file, 0xC0).at(0);
    EXPECT_EQ(sof.body, (std::vector<std::uint8_t>{8, 0x01, 0x40, 0x00, 0xF0, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));

    // One scan of all three components.
    EXPECT_EQ(SegmentsOf(file, 0xDA).at(0).body.at(0), 3);
}

struct TableCase {
    int quality;
    std::vector<int> luminanceRow, chrominanceRow;  // the first row of each table, in natural order
};

// Annex K's first rows are 16 11 10 16 24 40 51 61 and 17 18 24 47 99 99 99 99.
// libjpeg scales them by 5000 / q per cent below 50 and by 200 - 2q from 50 on,
// rounding (x * s + 50) / 100, and limits entries to 1..255.
TEST(EncodeJpeg, ScalesTheStandardTablesToTheQuality) {
    const TableCase cases[] = {
        {100, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}},              // 0 %, raised to 1
        {70, {10, 7, 6, 10, 14, 24, 31, 37}, {10, 11, 14, 28, 59, 59, 59, 59}},  // 60 %
        {50, {16, 11, 10, 16, 24, 40, 51, 61}, {17, 18, 24, 47, 99, 99, 99, 99}},  // 100 %
        {10, {80, 55, 50, 80, 120, 200, 255, 255}, {85, 90, 120, 235, 255, 255, 255, 255}},  // 500 %, cut at 255
    };
    for (const TableCase& c : cases) {
        const auto tables = QuantisationTables(EncodeJpeg(Colourful(16, 16), c.quality, false));
        ASSERT_EQ(tables.size(), 2u) << c.quality;
        EXPECT_EQ(std::vector<int>(tables[0].begin(), tables[0].begin() + 8), c.luminanceRow) << c.quality;
        EXPECT_EQ(std::vector<int>(tables[1].begin(), tables[1].begin() + 8), c.chrominanceRow) << c.quality;
        if (c.quality == 100) {
            EXPECT_EQ(std::count(tables[0].begin(), tables[0].end(), 1), 64);
        }
    }
}

// The bytes equal libjpeg's own for the recipe: RGB input,
// jpeg_set_defaults, jpeg_set_quality with baseline tables, the floating-point
// DCT and, for progressive files, jpeg_simple_progression; nothing else.
TEST(EncodeJpeg, EncodesExactlyWithTheListedLibjpegCalls) {
    const Picture picture = Colourful(37, 23);
    LibjpegInput rgb{.width = 37, .height = 23};
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        const Pixel p = picture.data()[i];
        rgb.samples.insert(rgb.samples.end(), {RedOf(p), GreenOf(p), BlueOf(p)});
    }
    for (bool progressive : {false, true}) {
        const auto expected = LibjpegEncode(rgb, [progressive](void* c) {
            auto* cinfo = static_cast<jpeg_compress_struct*>(c);
            jpeg_set_quality(cinfo, 70, TRUE);
            cinfo->dct_method = JDCT_FLOAT;
            if (progressive) jpeg_simple_progression(cinfo);
        });
        EXPECT_EQ(EncodeJpeg(picture, 70, progressive), expected) << (progressive ? "progressive" : "baseline");
    }
}

// A stop flag that stays false leaves the file as it was, baseline or
// progressive, in every shape of band (the rows go to libjpeg a band at a
// time); one made true ends the encode with EncodeStopped, in either form.
TEST(EncodeJpeg, AStopFlagLeavesTheFileAsItWasUntilItIsSet) {
    for (const auto& [width, height] : {std::pair{37, 23}, std::pair{5, 64}, std::pair{40, 65}, std::pair{9, 200}}) {
        const Picture picture = Colourful(width, height);
        for (bool progressive : {false, true}) {
            const std::string which = std::to_string(width) + " x " + std::to_string(height) +
                                      (progressive ? " progressive" : " baseline");
            std::atomic<bool> stop{false};
            EXPECT_EQ(EncodeJpeg(picture, 70, progressive, &stop), EncodeJpeg(picture, 70, progressive)) << which;
            stop = true;
            EXPECT_THROW(EncodeJpeg(picture, 70, progressive, &stop), EncodeStopped) << which;
        }
    }
}

// A progressive file's header says so, and a progressive encode writes
// libjpeg's standard script; a baseline one, one scan.
TEST(EncodeJpeg, WritesTheFormTheHeaderOfTheFileOpenedHad) {
    EXPECT_TRUE(ReadJpegHeader(ReadBytes(kData + "/peacock.progressive.jpeg")).progressive);
    const auto progressive = EncodeJpeg(Colourful(40, 30), 70, true);
    EXPECT_EQ(SegmentsOf(progressive, 0xC2).size(), 1u);
    EXPECT_EQ(SegmentsOf(progressive, 0xC0).size(), 0u);
    EXPECT_EQ(SegmentsOf(progressive, 0xDA).size(), 10u);  // libjpeg's standard script
    EXPECT_FALSE(ReadJpegHeader(ReadBytes(kData + "/peacock.default.jpeg")).progressive);
    const auto baseline = EncodeJpeg(Colourful(40, 30), 70, false);
    EXPECT_EQ(SegmentsOf(baseline, 0xC0).size(), 1u);
    EXPECT_EQ(SegmentsOf(baseline, 0xC2).size(), 0u);
    EXPECT_EQ(SegmentsOf(baseline, 0xDA).size(), 1u);
}

struct ReferenceCase {
    const char* jpeg;
    const char* pixels;
    PixelFormat format;
};

// Pixels as djpeg -dct float decoded them once (full size, fancy upsampling,
// block smoothing): baseline 4:2:0, progressive, and grey in all three channels.
TEST(DecodeJpeg, DecodesLikeTheReferenceDecoder) {
    const ReferenceCase cases[] = {
        {"peacock.default.jpeg", "peacock.default.ppm", {false, 24}},
        {"peacock.progressive.jpeg", "peacock.progressive.ppm", {false, 24}},
        {"peacock.grayscale.jpeg", "peacock.grayscale.pgm", {true, 8}},
    };
    for (const ReferenceCase& c : cases) {
        const Picture picture = Decoded(ReadBytes(kData + "/" + c.jpeg));
        const Picture expected = ReadPnm(kData + "/" + c.pixels);
        EXPECT_TRUE(picture == expected) << c.jpeg;  // compares the opaque 0xFF byte too
        EXPECT_EQ(picture.format.palette, c.format.palette) << c.jpeg;
        EXPECT_EQ(picture.format.bitsPerPixel, c.format.bitsPerPixel) << c.jpeg;
        EXPECT_FALSE(picture.transparentColor);
    }
}

// A grey ramp of all 256 levels keeps (nearly) every level: no reduction to a
// smaller palette.
TEST(DecodeJpeg, DecodesGreyWithAllLevels) {
    LibjpegInput grey{.width = 256, .height = 8, .components = 1, .inColorSpace = JCS_GRAYSCALE};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 256; ++x) grey.samples.push_back(std::uint8_t(x));
    const auto bytes = LibjpegEncode(grey, [](void* c) { jpeg_set_quality(static_cast<jpeg_compress_struct*>(c), 100, TRUE); });
    EXPECT_TRUE(ReadJpegHeader(bytes).grey);
    const Picture picture = Decoded(bytes);
    std::set<int> levels;
    for (int x = 0; x < 256; ++x) {
        const Pixel p = picture.at(x, 3);
        EXPECT_TRUE(RedOf(p) == GreenOf(p) && GreenOf(p) == BlueOf(p)) << x;
        EXPECT_NEAR(RedOf(p), x, 2) << x;
        levels.insert(RedOf(p));
    }
    EXPECT_GT(levels.size(), 240u);
}

struct FourComponentCase {
    const char* name;
    int jpegColorSpace;
    bool adobeMarker;
    std::uint8_t ink[4];  // as stored: C, M, Y, K
    Pixel expected;
};

// Adobe's files store inverted inks: R = C * K / 255 and so on. Files without
// Adobe's marker store them plainly: R = (255 - C) * (255 - K) / 255.
TEST(DecodeJpeg, ConvertsCmykAndYcckToRgb) {
    const FourComponentCase cases[] = {
        {"AdobeCmykMagenta", JCS_CMYK, true, {255, 0, 255, 255}, MakePixel(255, 0, 255)},
        {"AdobeCmykHalfBlack", JCS_CMYK, true, {255, 255, 255, 128}, MakePixel(128, 128, 128)},
        {"AdobeYcckCyan", JCS_YCCK, true, {0, 255, 255, 255}, MakePixel(0, 255, 255)},
        {"PlainCmykMagenta", JCS_CMYK, false, {0, 255, 0, 0}, MakePixel(255, 0, 255)},
    };
    for (const FourComponentCase& c : cases) {
        LibjpegInput cmyk{.width = 16, .height = 16, .components = 4, .inColorSpace = JCS_CMYK};
        for (int i = 0; i < 256; ++i) cmyk.samples.insert(cmyk.samples.end(), c.ink, c.ink + 4);
        const auto bytes = LibjpegEncode(cmyk, [&c](void* p) {
            auto* cinfo = static_cast<jpeg_compress_struct*>(p);
            jpeg_set_colorspace(cinfo, J_COLOR_SPACE(c.jpegColorSpace));
            cinfo->write_Adobe_marker = c.adobeMarker;
            jpeg_set_quality(cinfo, 100, TRUE);
        });
        const Picture picture = Decoded(bytes);
        const Pixel p = picture.at(8, 8);
        EXPECT_NEAR(RedOf(p), RedOf(c.expected), 2) << c.name;
        EXPECT_NEAR(GreenOf(p), GreenOf(c.expected), 2) << c.name;
        EXPECT_NEAR(BlueOf(p), BlueOf(c.expected), 2) << c.name;
        EXPECT_EQ(picture.format.bitsPerPixel, 24) << c.name;
    }
}

// libjpeg cannot write a side longer than 65500.
TEST(EncodeJpeg, ReportsLibjpegsCodeForAPictureTooWide) {
    EXPECT_EQ(ErrorText([&] { EncodeJpeg(Picture(65501, 1, MakePixel(1, 2, 3)), 70, false); }), "JPEG error #41");
}

TEST(DecodeJpeg, ReportsLibjpegsCodeForDataThatIsNoJpeg) {
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13};
    EXPECT_EQ(ErrorText([&] { ReadJpegHeader(png); }), "JPEG error #53");
    EXPECT_EQ(ErrorText([&] { Decoded(png); }), "JPEG error #53");
}

// Decoding an empty file is libjpeg's error 42.
TEST(DecodeJpeg, ReportsLibjpegsCodeForAnEmptyFile) {
    EXPECT_EQ(ErrorText([&] { Decoded({}); }), "JPEG error #42");
}

// A header promising 60000 x 60000 pixels is refused with libjpeg's code for a
// picture too large before anything is allocated.
TEST(DecodeJpeg, RefusesAPictureBeyondThePixelLimit) {
    std::vector<std::uint8_t> bytes = ReadBytes(kData + "/peacock.default.jpeg");
    for (std::size_t i = 0; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = 0xEA, bytes[i + 6] = 0x60;  // height 60000
            bytes[i + 7] = 0xEA, bytes[i + 8] = 0x60;  // width 60000
            break;
        }
    }
    EXPECT_EQ(ReadJpegHeader(bytes).width, 60000);
    EXPECT_EQ(ErrorText([&] { Decoded(bytes); }), "JPEG error #41");
}

// libjpeg's warnings are ignored: a file cut in half decodes, the missing part
// as libjpeg fills it.
TEST(DecodeJpeg, DecodesATruncatedFile) {
    std::vector<std::uint8_t> bytes = ReadBytes(kData + "/peacock.default.jpeg");
    bytes.resize(bytes.size() / 2);
    const Picture picture = Decoded(bytes);
    EXPECT_EQ(picture.width(), 100);
    EXPECT_EQ(picture.height(), 75);
}

}  // namespace
}  // namespace kadrix
