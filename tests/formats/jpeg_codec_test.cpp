#include "formats/jpeg_codec.h"

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "support/jpeg_test_support.h"
#include "support/scratch_folder.h"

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

std::vector<std::uint8_t> Saved(JpegCodec& codec) {
    std::ostringstream out;
    codec.saveToStream(out);
    const std::string text = out.str();
    return {text.begin(), text.end()};
}

std::string ErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const UserError& error) {
        return error.what();
    }
    return "no error";
}


TEST(JpegCodec, StartsEmptyAtQuality90AndBaseline) {
    JpegCodec codec;
    EXPECT_EQ(codec.quality(), 90);
    EXPECT_FALSE(codec.progressive());
    EXPECT_TRUE(codec.picture().empty());
    EXPECT_TRUE(Saved(codec).empty());
}

TEST(JpegCodec, KeepsQualityWithinWhatLibjpegTakes) {
    const std::pair<int, int> cases[] = {{-5, 1}, {0, 1}, {1, 1}, {10, 10}, {70, 70}, {100, 100}, {101, 100}, {255, 100}};
    for (auto [given, kept] : cases) {
        JpegCodec codec;
        codec.setQuality(given);
        EXPECT_EQ(codec.quality(), kept) << given;
    }
}

// The file of a 240 x 320 picture at quality 70 is a baseline JFIF 1.01 file
// with 4:2:0 sampling, the standard Huffman tables and no other marker.
TEST(JpegCodec, WritesABaselineJfifFileWith420Sampling) {
    JpegCodec codec;
    codec.setQuality(70);
    codec.assign(Colourful(240, 320));
    const std::vector<std::uint8_t> file = Saved(codec);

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
TEST(JpegCodec, ScalesTheStandardTablesToTheQuality) {
    const TableCase cases[] = {
        {100, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}},              // 0 %, raised to 1
        {70, {10, 7, 6, 10, 14, 24, 31, 37}, {10, 11, 14, 28, 59, 59, 59, 59}},  // 60 %
        {50, {16, 11, 10, 16, 24, 40, 51, 61}, {17, 18, 24, 47, 99, 99, 99, 99}},  // 100 %
        {10, {80, 55, 50, 80, 120, 200, 255, 255}, {85, 90, 120, 235, 255, 255, 255, 255}},  // 500 %, cut at 255
    };
    for (const TableCase& c : cases) {
        JpegCodec codec;
        codec.setQuality(c.quality);
        codec.assign(Colourful(16, 16));
        const auto tables = QuantisationTables(Saved(codec));
        ASSERT_EQ(tables.size(), 2u) << c.quality;
        EXPECT_EQ(std::vector<int>(tables[0].begin(), tables[0].begin() + 8), c.luminanceRow) << c.quality;
        EXPECT_EQ(std::vector<int>(tables[1].begin(), tables[1].begin() + 8), c.chrominanceRow) << c.quality;
        if (c.quality == 100) {
            EXPECT_EQ(std::count(tables[0].begin(), tables[0].end(), 1), 64);
        }
    }
}

// The codec's bytes equal libjpeg's own for the recipe: RGB input,
// jpeg_set_defaults, jpeg_set_quality with baseline tables, the floating-point
// DCT and, for progressive files, jpeg_simple_progression; nothing else.
TEST(JpegCodec, EncodesExactlyWithTheListedLibjpegCalls) {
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
        JpegCodec codec;
        if (progressive) {
            codec.loadFromFile(kData + "/peacock.progressive.jpeg");
            ASSERT_TRUE(codec.progressive());
        }
        codec.setQuality(70);
        codec.assign(picture);
        EXPECT_EQ(Saved(codec), expected) << (progressive ? "progressive" : "baseline");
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

// Every load sets the flag from the file; assigning and encoding leave it.
TEST(JpegCodec, SavesProgressiveAfterAProgressiveFileAndBaselineAfterABaselineOne) {
    JpegCodec codec;
    codec.loadFromFile(kData + "/peacock.progressive.jpeg");
    EXPECT_TRUE(codec.progressive());
    for (int save = 0; save < 2; ++save) {
        codec.assign(Colourful(40, 30));
        const auto file = Saved(codec);
        EXPECT_EQ(SegmentsOf(file, 0xC2).size(), 1u);
        EXPECT_EQ(SegmentsOf(file, 0xC0).size(), 0u);
        EXPECT_EQ(SegmentsOf(file, 0xDA).size(), 10u);  // libjpeg's standard script
        EXPECT_TRUE(codec.progressive());
    }
    codec.loadFromFile(kData + "/peacock.default.jpeg");
    EXPECT_FALSE(codec.progressive());
    codec.assign(Colourful(40, 30));
    const auto file = Saved(codec);
    EXPECT_EQ(SegmentsOf(file, 0xC0).size(), 1u);
    EXPECT_EQ(SegmentsOf(file, 0xC2).size(), 0u);
    EXPECT_EQ(SegmentsOf(file, 0xDA).size(), 1u);
}

struct ReferenceCase {
    const char* jpeg;
    const char* pixels;
    PixelFormat format;
};

// Pixels as djpeg -dct float decoded them once (full size, fancy upsampling,
// block smoothing): baseline 4:2:0, progressive, and grey in all three channels.
TEST(JpegCodec, DecodesLikeTheReferenceDecoder) {
    const ReferenceCase cases[] = {
        {"peacock.default.jpeg", "peacock.default.ppm", {false, 24}},
        {"peacock.progressive.jpeg", "peacock.progressive.ppm", {false, 24}},
        {"peacock.grayscale.jpeg", "peacock.grayscale.pgm", {true, 8}},
    };
    for (const ReferenceCase& c : cases) {
        JpegCodec codec;
        codec.loadFromFile(kData + "/" + c.jpeg);
        const Picture& picture = codec.picture();
        const Picture expected = ReadPnm(kData + "/" + c.pixels);
        EXPECT_TRUE(picture == expected) << c.jpeg;  // compares the opaque 0xFF byte too
        EXPECT_EQ(picture.format.palette, c.format.palette) << c.jpeg;
        EXPECT_EQ(picture.format.bitsPerPixel, c.format.bitsPerPixel) << c.jpeg;
        EXPECT_FALSE(picture.transparentColor);
    }
}

// A grey ramp of all 256 levels keeps (nearly) every level: no reduction to a
// smaller palette.
TEST(JpegCodec, DecodesGreyWithAllLevels) {
    LibjpegInput grey{.width = 256, .height = 8, .components = 1, .inColorSpace = JCS_GRAYSCALE};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 256; ++x) grey.samples.push_back(std::uint8_t(x));
    JpegCodec codec;
    const auto bytes = LibjpegEncode(grey, [](void* c) { jpeg_set_quality(static_cast<jpeg_compress_struct*>(c), 100, TRUE); });
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    codec.loadFromStream(stream);
    EXPECT_TRUE(codec.header().grey);
    const Picture& picture = codec.picture();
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
TEST(JpegCodec, ConvertsCmykAndYcckToRgb) {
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
        JpegCodec codec;
        std::istringstream stream(std::string(bytes.begin(), bytes.end()));
        codec.loadFromStream(stream);
        const Pixel p = codec.picture().at(8, 8);
        EXPECT_NEAR(RedOf(p), RedOf(c.expected), 2) << c.name;
        EXPECT_NEAR(GreenOf(p), GreenOf(c.expected), 2) << c.name;
        EXPECT_NEAR(BlueOf(p), BlueOf(c.expected), 2) << c.name;
        EXPECT_EQ(codec.picture().format.bitsPerPixel, 24) << c.name;
    }
}

TEST(JpegCodec, EncodesAnEmptyPictureToZeroBytes) {
    JpegCodec codec;
    codec.assign(Picture(0, 5));
    EXPECT_TRUE(Saved(codec).empty());
}

// libjpeg cannot write a side longer than 65500.
TEST(JpegCodec, ReportsLibjpegsCodeForAPictureTooWide) {
    JpegCodec codec;
    codec.assign(Picture(65501, 1, MakePixel(1, 2, 3)));
    EXPECT_EQ(ErrorText([&] { Saved(codec); }), "JPEG error #41");
}

TEST(JpegCodec, ReportsLibjpegsCodeForDataThatIsNoJpeg) {
    JpegCodec codec;
    codec.loadFromFile(kData + "/peacock.progressive.jpeg");
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13};
    std::istringstream stream(std::string(png.begin(), png.end()));
    EXPECT_EQ(ErrorText([&] { codec.loadFromStream(stream); }), "JPEG error #53");
    // The codec holds the rejected data; the flag stays as the last good load left it.
    EXPECT_EQ(codec.data(), png);
    EXPECT_TRUE(codec.progressive());
    EXPECT_EQ(ErrorText([&] { codec.picture(); }), "JPEG error #53");
}

// An empty file loads without reading a header; decoding it is libjpeg's error 42.
TEST(JpegCodec, ReportsLibjpegsCodeForAnEmptyFile) {
    ScratchFolder folder{"jpeg"};
    const std::string path = folder.path("empty.jpg");
    std::fclose(std::fopen(path.c_str(), "wb"));
    JpegCodec codec;
    codec.loadFromFile(path);
    EXPECT_FALSE(codec.progressive());
    EXPECT_EQ(ErrorText([&] { codec.picture(); }), "JPEG error #42");
}

// A header promising 60000 x 60000 pixels is refused with libjpeg's code for a
// picture too large before anything is allocated.
TEST(JpegCodec, RefusesAPictureBeyondThePixelLimit) {
    std::vector<std::uint8_t> bytes = ReadBytes(kData + "/peacock.default.jpeg");
    for (std::size_t i = 0; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = 0xEA, bytes[i + 6] = 0x60;  // height 60000
            bytes[i + 7] = 0xEA, bytes[i + 8] = 0x60;  // width 60000
            break;
        }
    }
    JpegCodec codec;
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    codec.loadFromStream(stream);
    EXPECT_EQ(codec.header().width, 60000);
    EXPECT_EQ(ErrorText([&] { codec.picture(); }), "JPEG error #41");
}

// libjpeg's warnings are ignored: a file cut in half decodes, the missing part
// as libjpeg fills it.
TEST(JpegCodec, DecodesATruncatedFile) {
    std::vector<std::uint8_t> bytes = ReadBytes(kData + "/peacock.default.jpeg");
    bytes.resize(bytes.size() / 2);
    JpegCodec codec;
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    codec.loadFromStream(stream);
    EXPECT_EQ(codec.picture().width(), 100);
    EXPECT_EQ(codec.picture().height(), 75);
}

TEST(JpegCodec, NamesAFileItCannotOpenByItsFullPath) {
    JpegCodec codec;
    EXPECT_EQ(ErrorText([&] { codec.loadFromFile("/nonexistent/a.jpg"); }),
              "Cannot open file \"/nonexistent/a.jpg\". No such file or directory");
}

// Assigning drops the data, loading drops the picture; saving loaded data
// writes it unchanged, without encoding.
TEST(JpegCodec, KeepsEitherDataOrPictureAsTheLastUseLeftIt) {
    const std::vector<std::uint8_t> original = ReadBytes(kData + "/peacock.default.jpeg");
    JpegCodec codec;
    codec.setQuality(20);
    codec.loadFromFile(kData + "/peacock.default.jpeg");
    EXPECT_EQ(codec.picture().width(), 100);
    EXPECT_EQ(Saved(codec), original);

    codec.assign(Colourful(8, 8));
    EXPECT_TRUE(codec.data().empty());
    EXPECT_EQ(codec.picture().width(), 8);
    const auto encoded = Saved(codec);
    EXPECT_EQ(codec.data(), encoded);

    // The preview's round trip: its data, loaded into a fresh codec from a stream.
    JpegCodec preview;
    std::istringstream stream("junk" + std::string(encoded.begin(), encoded.end()));
    stream.seekg(4);
    preview.loadFromStream(stream);
    EXPECT_EQ(preview.data(), encoded);
    EXPECT_EQ(preview.picture().width(), 8);
    EXPECT_EQ(preview.picture().height(), 8);
}

// Handing the picture over leaves the codec holding neither the picture nor the
// data; the flag and the header stay. A decode that fails hands nothing over.
TEST(JpegCodec, HandsItsPictureOverAndKeepsNoBuffer) {
    JpegCodec codec;
    codec.loadFromFile(kData + "/peacock.progressive.jpeg");
    Picture target(3, 3, MakePixel(1, 2, 3));
    codec.handPictureTo(target);
    EXPECT_TRUE(target == ReadPnm(kData + "/peacock.progressive.ppm"));
    EXPECT_TRUE(codec.data().empty());
    EXPECT_TRUE(codec.picture().empty());
    EXPECT_TRUE(Saved(codec).empty());
    EXPECT_TRUE(codec.progressive());
    EXPECT_EQ(codec.header().width, 100);

    std::istringstream junk("no JPEG");
    EXPECT_EQ(ErrorText([&] { codec.loadFromStream(junk); }), "JPEG error #53");
    EXPECT_EQ(ErrorText([&] { codec.handPictureTo(target); }), "JPEG error #53");
    EXPECT_EQ(target.width(), 100);
}

}  // namespace
}  // namespace kadrix
