// Reading a picture file as opening does: the format by the file's first bytes,
// the picture turned upright by its orientation tag and brought to sRGB from
// its colour profile.
#include "formats/picture_file.h"

#include <jpeglib.h>
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "formats/colour_profile.h"
#include "formats/image_format_error.h"
#include "formats/jpeg_library.h"
#include "formats/jpeg_metadata.h"
#include "formats/orientation.h"
#include "formats/colour_fixtures.h"
#include "support/jpeg_test_support.h"
#include "support/scratch_folder.h"

namespace kadrix {
namespace {

using namespace kadrix::testing;
using Bytes = std::vector<std::uint8_t>;

const std::string kData = KADRIX_TEST_DATA;

// A JPEG file with segments put right after its SOI marker.
Bytes WithSegments(const Bytes& jpeg, const std::vector<std::pair<int, Bytes>>& segments) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    for (const auto& [marker, body] : segments) {
        out.insert(out.end(), {0xFF, std::uint8_t(marker), std::uint8_t((body.size() + 2) >> 8),
                               std::uint8_t(body.size() + 2)});
        out.insert(out.end(), body.begin(), body.end());
    }
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// APP2 chunks of a profile cut into `count` pieces, numbered from 1.
std::vector<std::pair<int, Bytes>> IccChunks(const Bytes& profile, int count) {
    std::vector<std::pair<int, Bytes>> chunks;
    const std::size_t piece = (profile.size() + count - 1) / count;
    for (int i = 0; i < count; ++i) {
        Bytes body = Text(std::string_view("ICC_PROFILE\0", 12));
        body.push_back(std::uint8_t(i + 1));
        body.push_back(std::uint8_t(count));
        const std::size_t from = std::min(profile.size(), i * piece), to = std::min(profile.size(), from + piece);
        body.insert(body.end(), profile.begin() + std::ptrdiff_t(from), profile.begin() + std::ptrdiff_t(to));
        chunks.emplace_back(0xE2, body);
    }
    return chunks;
}

// A TIFF block with one directory holding the Orientation tag, in either byte order.
Bytes ExifWithOrientation(int value, bool bigEndian = false, int type = 3) {
    const auto u16 = [&](Bytes& b, unsigned v) {
        if (bigEndian) b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
        else b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    const auto u32 = [&](Bytes& b, unsigned v) {
        if (bigEndian) u16(b, v >> 16), u16(b, v & 0xFFFF);
        else u16(b, v & 0xFFFF), u16(b, v >> 16);
    };
    Bytes b = bigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
    u16(b, 42);
    u32(b, 8);
    u16(b, 1);       // one entry
    u16(b, 0x0112);  // Orientation
    u16(b, unsigned(type));
    u32(b, 1);
    if (type == 3) {
        u16(b, unsigned(value));
        u16(b, 0);
    } else {
        u32(b, unsigned(value));
    }
    u32(b, 0);  // no next directory
    return b;
}

std::pair<int, Bytes> ExifSegment(const Bytes& tiff) {
    Bytes body = Text(std::string_view("Exif\0\0", 6));
    body.insert(body.end(), tiff.begin(), tiff.end());
    return {0xE1, body};
}

// A picture whose every pixel differs: (x, y) holds x + 16 y in red.
Picture Numbered(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.set(x, y, MakePixel(std::uint8_t(x + 16 * y), 0, 0));
    return picture;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A PNG file of the picture's red channel as grey or its colours, with an
// eXIf block and an iCCP profile when given.
Bytes PngFile(const Picture& picture, bool grey, const Bytes& exif, const Bytes& profile) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, std::size_t size) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8,
                 grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!exif.empty()) png_set_eXIf_1(png, info, png_uint_32(exif.size()), const_cast<png_bytep>(exif.data()));
    if (!profile.empty())
        png_set_iCCP(png, info, "test", PNG_COMPRESSION_TYPE_BASE, profile.data(), png_uint_32(profile.size()));
    png_write_info(png, info);
    Bytes row;
    for (int y = 0; y < picture.height(); ++y) {
        row.clear();
        for (int x = 0; x < picture.width(); ++x) {
            const Pixel p = picture.at(x, y);
            if (grey) row.push_back(RedOf(p));
            else row.insert(row.end(), {RedOf(p), GreenOf(p), BlueOf(p)});
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct Folder : ScratchFolder {
    Folder() : ScratchFolder("picture-file") {}
    std::string write(const std::string& name, const Bytes& bytes) const {
        WriteFile(path(name), bytes);
        return path(name);
    }
};

TEST(FormatOfSignature, TheFirstBytesNameTheFormat) {
    struct Case { Bytes bytes; std::optional<ImageFormat> want; } cases[] = {
        {{0xFF, 0xD8, 0xFF, 0xE0}, ImageFormat::Jpeg},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, ImageFormat::Png},
        {Text("GIF89a"), ImageFormat::Gif},
        {Text("GIF87a"), ImageFormat::Gif},
        {Text(std::string_view("RIFF\x10\0\0\0WEBPVP8 ", 16)), ImageFormat::Webp},
        {Text(std::string_view("\0\0\0\x18" "ftypheic", 12)), ImageFormat::Heif},
        {Text(std::string_view("\0\0\0\x1C" "ftypavif", 12)), ImageFormat::Heif},
        {Text(std::string_view("\0\0\0\x1C" "ftypmif1", 12)), ImageFormat::Heif},
        {Text(std::string_view("BM\0\0\0\0\0\0\0\0\0\0\0\0\x28\0\0\0", 18)), ImageFormat::Bmp},
        // Too weak or too short to overrule an extension.
        {Text(std::string_view("BM\0\0\0\0\0\0\0\0\0\0\0\0\x99\0\0\0", 18)), std::nullopt},
        {Text("BM"), std::nullopt},
        {Text(std::string_view("\0\0\0\x18" "ftypmp42", 12)), std::nullopt},
        {Text(std::string_view("RIFF\x10\0\0\0WAVE", 12)), std::nullopt},
        {{0xFF, 0xD8}, std::nullopt},
        {{}, std::nullopt},
        {Text("# notes"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatOfSignature(c.bytes), c.want) << std::string(c.bytes.begin(), c.bytes.end());
}

TEST(ReadPictureFile, TheBytesDecideTheFormatAndTheExtensionOnlyWithoutASignature) {
    Folder f;
    const Bytes png = ReadBytes(kData + "/basn2c08.png");
    const Bytes gif = ReadBytes(kData + "/hat.gif");
    const Picture pngPicture = ReadPictureFile(kData + "/basn2c08.png", ImageFormat::Png).picture;
    const std::pair<std::string, std::optional<ImageFormat>> names[] = {
        {"photo.jpg", ImageFormat::Jpeg}, {"photo.bmp", ImageFormat::Bmp}, {"photo.txt", std::nullopt}};
    for (const auto& [name, byExtension] : names) {
        const PictureFile file = ReadPictureFile(f.write(name, png), byExtension);
        EXPECT_EQ(file.format, ImageFormat::Png) << name;
        EXPECT_EQ(file.picture, pngPicture) << name;
    }
    EXPECT_EQ(ReadPictureFile(f.write("hat.png", gif), ImageFormat::Png).format, ImageFormat::Gif);
    // Without a signature, the extension's reader and its error.
    EXPECT_THROW(ReadPictureFile(f.write("notes.png", Text("# notes")), ImageFormat::Png), ImageFormatError);
    try {
        ReadPictureFile(f.write("notes.jpg", Text("# notes")), ImageFormat::Jpeg);
        ADD_FAILURE();
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "JPEG error #53");
    }
    EXPECT_THROW(ReadPictureFile(f.write("notes.txt", Text("# notes")), std::nullopt), UnsupportedFormat);
}

// A file that cannot be opened or read is said in the system's words, as the
// JPEG and BMP readers always said it, whatever format its name promises; no
// format is decided for it.
TEST(ReadPictureFile, AFileThatCannotBeReadIsSaidInTheSystemsWordsWhateverItsFormat) {
    Folder f;
    std::filesystem::create_directory(f.root() / "folder.png");
    f.fifo("fifo.webp");
    struct Case { const char* name; std::optional<ImageFormat> byExtension; const char* reason; } cases[] = {
        {"missing.jpg", ImageFormat::Jpeg, "No such file or directory"},
        {"missing.bmp", ImageFormat::Bmp, "No such file or directory"},
        {"missing.gif", ImageFormat::Gif, "No such file or directory"},
        {"missing.png", ImageFormat::Png, "No such file or directory"},
        {"missing.webp", ImageFormat::Webp, "No such file or directory"},
        {"missing.heic", ImageFormat::Heif, "No such file or directory"},
        {"missing.txt", std::nullopt, "No such file or directory"},
        {"folder.png", ImageFormat::Png, "Is a directory"},
        {"fifo.webp", ImageFormat::Webp, "Not a regular file"},
    };
    for (const Case& c : cases) {
        std::optional<ImageFormat> readAs = ImageFormat::Jpeg;
        try {
            ReadPictureFile(f.path(c.name), c.byExtension, {}, readAs);
            ADD_FAILURE() << c.name << " was read";
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + f.path(c.name) + "\". " + c.reason);
        }
        EXPECT_FALSE(readAs) << c.name;
    }
}

// A broken file fails in the words of the format its bytes showed, and readAs
// names that format, whatever the file is called.
TEST(ReadPictureFile, ABrokenFileFailsAsTheFormatItsBytesShowed) {
    Folder f;
    const Bytes gif = ReadBytes(kData + "/hat.gif");
    const Bytes jpeg = ReadBytes(kData + "/hat.jpeg");
    const Bytes cutGif(gif.begin(), gif.begin() + 40);     // the header and part of the colour table
    const Bytes cutJpeg(jpeg.begin(), jpeg.begin() + 200);  // the markers, no scan
    std::optional<ImageFormat> readAs;
    EXPECT_THROW(ReadPictureFile(f.write("gif.jpg", cutGif), ImageFormat::Jpeg, {}, readAs), ImageFormatError);
    EXPECT_EQ(readAs, ImageFormat::Gif);
    try {
        ReadPictureFile(f.write("jpeg.png", cutJpeg), ImageFormat::Png, {}, readAs);
        ADD_FAILURE() << "a cut JPEG was read";
    } catch (const UserError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("JPEG error #")) << e.what();
    }
    EXPECT_EQ(readAs, ImageFormat::Jpeg);
}

// Where stored pixel (x, y) of a W x H picture stands once upright, from what
// the tag says the stored first row and first column are.
std::pair<int, int> UprightPlace(int orientation, int x, int y, int w, int h) {
    switch (orientation) {
        case 2: return {w - 1 - x, y};          // first row top, first column right
        case 3: return {w - 1 - x, h - 1 - y};  // bottom, right
        case 4: return {x, h - 1 - y};          // bottom, left
        case 5: return {y, x};                  // first row left, first column top
        case 6: return {h - 1 - y, x};          // right, top
        case 7: return {h - 1 - y, w - 1 - x};  // right, bottom
        case 8: return {y, w - 1 - x};          // left, bottom
        default: return {x, y};
    }
}

TEST(TurnUpright, EveryOrientationPutsEveryPixelWhereTheTagSays) {
    const Picture stored = Numbered(5, 3);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        Picture picture = stored;
        TurnUpright(picture, orientation);
        const bool across = orientation >= 5;
        ASSERT_EQ(picture.width(), across ? 3 : 5) << orientation;
        ASSERT_EQ(picture.height(), across ? 5 : 3) << orientation;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const auto [ux, uy] = UprightPlace(orientation, x, y, 5, 3);
                EXPECT_EQ(picture.at(ux, uy), stored.at(x, y)) << orientation << " at " << x << "," << y;
            }
    }
}

TEST(ExifOrientation, ReadsTheTagAndTakesAnythingBrokenForAsStored) {
    for (int value = 1; value <= 8; ++value) {
        EXPECT_EQ(ExifOrientation(ExifWithOrientation(value)), value);
        EXPECT_EQ(ExifOrientation(ExifWithOrientation(value, true)), value);
    }
    const Bytes good = ExifWithOrientation(6);
    struct Case { const char* what; Bytes exif; } broken[] = {
        {"empty", {}},
        {"a value beyond 8", ExifWithOrientation(9)},
        {"zero", ExifWithOrientation(0)},
        {"not a short", ExifWithOrientation(6, false, 4)},
        {"cut short", Bytes(good.begin(), good.begin() + 12)},
        {"no TIFF header", Text("JUNKJUNKJUNKJUNKJUNKJUNK")},
        {"a directory beyond the end", [&] { Bytes b = good; b[4] = 0xF0; return b; }()},
    };
    for (const auto& c : broken) EXPECT_EQ(ExifOrientation(c.exif), 1) << c.what;
}

TEST(ReadJpegMetadata, JoinsProfileChunksInAnyOrderAndDropsAnIncompleteProfile) {
    const Bytes jpeg = EncodeJpeg(Numbered(8, 8), 90, false);
    Bytes profile(1000);
    for (std::size_t i = 0; i < profile.size(); ++i) profile[i] = std::uint8_t(i * 7);
    auto chunks = IccChunks(profile, 3);
    const Bytes exif = ExifWithOrientation(6);

    const PictureMetadata inOrder = ReadJpegMetadata(WithSegments(jpeg, {chunks[0], chunks[1], chunks[2], ExifSegment(exif)}));
    EXPECT_EQ(inOrder.iccProfile, profile);
    EXPECT_EQ(inOrder.exif, exif);
    EXPECT_EQ(ReadJpegMetadata(WithSegments(jpeg, {chunks[2], ExifSegment(exif), chunks[0], chunks[1]})).iccProfile,
              profile);
    EXPECT_TRUE(ReadJpegMetadata(WithSegments(jpeg, {chunks[0], chunks[2]})).iccProfile.empty());
    EXPECT_TRUE(ReadJpegMetadata(WithSegments(jpeg, {chunks[0], chunks[1], chunks[1], chunks[2]})).iccProfile.empty());
    EXPECT_TRUE(ReadJpegMetadata(jpeg).iccProfile.empty());
    // Cut anywhere, the scan reads what is whole and nothing beyond the data.
    const Bytes full = WithSegments(jpeg, {ExifSegment(exif), chunks[0], chunks[1], chunks[2]});
    for (std::size_t size = 0; size < 1200; size += 7) ReadJpegMetadata(std::span(full).first(size));
}

TEST(ReadPictureFile, AJpegOrPngIsTurnedUprightUnlessAskedNotTo) {
    Folder f;
    // Left half red, right half blue, stored lying on its side.
    Picture stored(32, 16, MakePixel(255, 0, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x) stored.set(x, y, MakePixel(0, 0, 255));
    const Bytes exif = ExifWithOrientation(6);
    const std::string jpeg = f.write("side.jpg", WithSegments(EncodeJpeg(stored, 95, false), {ExifSegment(exif)}));
    const std::string png = f.write("side.png", PngFile(stored, false, exif, {}));
    for (const std::string& path : {jpeg, png}) {
        const Picture upright = ReadPictureFile(path, std::nullopt).picture;
        ASSERT_EQ(upright.width(), 16) << path;
        ASSERT_EQ(upright.height(), 32) << path;
        EXPECT_GT(RedOf(upright.at(8, 4)), 240) << path;  // turned right: the left half on top
        EXPECT_GT(BlueOf(upright.at(8, 28)), 240) << path;
        const Picture asStored = ReadPictureFile(path, std::nullopt, {.upright = false}).picture;
        EXPECT_EQ(asStored.width(), 32) << path;
        EXPECT_EQ(asStored.height(), 16) << path;
    }
    EXPECT_EQ(ReadPictureFile(png, std::nullopt, {.upright = false}).picture, stored);
}

struct ColourCase {
    Pixel stored;
    Pixel want;  // from transicc -t1 -b (relative colorimetric, black-point compensation) on the profile
};

// Uniform 16 x 16 blocks, one a colour, so that each block's middle decodes to its colour.
Picture Blocks(const std::vector<Pixel>& colours) {
    Picture picture(16 * int(colours.size()), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < picture.width(); ++x) picture.set(x, y, colours[std::size_t(x / 16)]);
    return picture;
}

void ExpectNear(Pixel got, Pixel want, const std::string& what) {
    EXPECT_NEAR(RedOf(got), RedOf(want), 2) << what;
    EXPECT_NEAR(GreenOf(got), GreenOf(want), 2) << what;
    EXPECT_NEAR(BlueOf(got), BlueOf(want), 2) << what;
}

TEST(ReadPictureFile, AnEmbeddedProfileIsConvertedToSrgb) {
    Folder f;
    struct Profile { const char* name; Bytes icc; std::vector<ColourCase> colours; } profiles[] = {
        {"Display P3", test::DisplayP3Profile(),
         {{MakePixel(200, 60, 50), MakePixel(217, 42, 39)},
          {MakePixel(100, 160, 90), MakePixel(78, 162, 81)},
          {MakePixel(70, 90, 200), MakePixel(64, 91, 207)}}},
        {"Adobe RGB", test::AdobeRgbProfile(),
         {{MakePixel(200, 60, 50), MakePixel(232, 57, 46)},
          {MakePixel(100, 160, 90), MakePixel(53, 161, 85)},
          {MakePixel(70, 90, 200), MakePixel(57, 90, 204)}}},
    };
    for (const auto& p : profiles) {
        std::vector<Pixel> stored;
        for (const ColourCase& c : p.colours) stored.push_back(c.stored);
        const Bytes plain = EncodeJpeg(Blocks(stored), 100, false);
        const Bytes withProfile = WithSegments(plain, {IccChunks(p.icc, 2)[1], IccChunks(p.icc, 2)[0]});
        const Picture converted = ReadPictureFile(f.write("p.jpg", withProfile), std::nullopt).picture;
        const Picture pngConverted =
            ReadPictureFile(f.write("p.png", PngFile(Blocks(stored), false, {}, p.icc)), std::nullopt).picture;
        for (std::size_t i = 0; i < p.colours.size(); ++i) {
            ExpectNear(converted.at(int(i) * 16 + 8, 8), p.colours[i].want, std::string(p.name) + " JPEG");
            ExpectNear(pngConverted.at(int(i) * 16 + 8, 8), p.colours[i].want, std::string(p.name) + " PNG");
            EXPECT_EQ(converted.at(int(i) * 16 + 8, 8) >> 24, 0xFFu);
        }
        // The same file without its profile: not one pixel changed.
        Picture decoded;
        DecodeJpeg(plain, decoded);
        EXPECT_EQ(ReadPictureFile(f.write("plain.jpg", plain), std::nullopt).picture, decoded);
    }
}

TEST(ReadPictureFile, GreyAndCmykJpegsConvertThroughTheirProfiles) {
    Folder f;
    // Grey: three uniform blocks.
    LibjpegInput grey{48, 16, 1, JCS_GRAYSCALE, {}};
    const std::uint8_t levels[3] = {100, 30, 200};
    const std::uint8_t greyWant[3] = {119, 40, 210};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x) grey.samples.push_back(levels[x / 16]);
    const Bytes greyJpeg = LibjpegEncode(grey, [](void* c) { jpeg_set_quality(static_cast<j_compress_ptr>(c), 100, TRUE); });
    const Picture greyPicture =
        ReadPictureFile(f.write("g.jpg", WithSegments(greyJpeg, IccChunks(test::GreyProfile(), 1))), std::nullopt).picture;
    for (int i = 0; i < 3; ++i)
        ExpectNear(greyPicture.at(i * 16 + 8, 8), MakePixel(greyWant[i], greyWant[i], greyWant[i]), "grey");

    // CMYK, stored inverted as with the Adobe marker libjpeg writes for such files.
    struct Inks { std::uint8_t c, m, y, k; Pixel want; } inks[] = {
        {51, 153, 204, 51, MakePixel(164, 83, 41)},
        {153, 0, 102, 51, MakePixel(85, 204, 122)},
        {0, 0, 0, 153, MakePixel(104, 102, 102)},
    };
    LibjpegInput cmyk{48, 16, 4, JCS_CMYK, {}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x) {
            const Inks& i = inks[x / 16];
            cmyk.samples.insert(cmyk.samples.end(), {std::uint8_t(255 - i.c), std::uint8_t(255 - i.m),
                                                     std::uint8_t(255 - i.y), std::uint8_t(255 - i.k)});
        }
    const Bytes cmykJpeg = LibjpegEncode(cmyk, [](void* c) { jpeg_set_quality(static_cast<j_compress_ptr>(c), 100, TRUE); });
    const Picture cmykPicture =
        ReadPictureFile(f.write("c.jpg", WithSegments(cmykJpeg, IccChunks(test::CmykProfile(), 3))), std::nullopt).picture;
    for (int i = 0; i < 3; ++i) ExpectNear(cmykPicture.at(i * 16 + 8, 8), inks[i].want, "CMYK");
    // Without the profile, the plain conversion as before.
    Picture plain;
    DecodeJpeg(cmykJpeg, plain);
    EXPECT_EQ(ReadPictureFile(f.write("c-plain.jpg", cmykJpeg), std::nullopt).picture, plain);
}

TEST(ConvertToSrgb, AProfileThatCannotBeUsedLeavesThePictureAsItIs) {
    const Picture original = Blocks({MakePixel(200, 60, 50), MakePixel(10, 20, 30)});
    const Bytes p3 = test::DisplayP3Profile();
    cmsHPROFILE srgbProfile = cmsCreate_sRGBProfile();
    const Bytes srgb = test::SaveProfile(srgbProfile);
    struct Case { const char* what; Bytes icc; SampleModel model; } cases[] = {
        {"garbage", Text("not a profile at all, but long enough to be read as one...."), SampleModel::Rgb},
        {"cut short", Bytes(p3.begin(), p3.begin() + 200), SampleModel::Rgb},
        {"grey profile on colour samples", test::GreyProfile(), SampleModel::Rgb},
        {"colour profile on inks", p3, SampleModel::Cmyk},
        {"sRGB itself", srgb, SampleModel::Rgb},
    };
    for (const auto& c : cases) {
        Picture picture = original;
        ConvertToSrgb(picture, c.model, c.icc);
        EXPECT_EQ(picture, original) << c.what;
    }
}

TEST(ReadPictureFile, AStopAskedForEndsTheReadWithReadStopped) {
    Folder f;
    const std::string path = f.write("big.jpg", EncodeJpeg(Numbered(16, 16), 90, true));
    std::atomic<bool> stop{true};
    EXPECT_THROW(ReadPictureFile(path, std::nullopt, {.stop = &stop}), ReadStopped);
    Picture picture;
    EXPECT_THROW(DecodeJpeg(ReadBytes(path), picture, {.stop = &stop}), ReadStopped);
    stop = false;
    EXPECT_EQ(ReadPictureFile(path, std::nullopt, {.stop = &stop}).picture.width(), 16);
}

// The first line a command prints, without its line end; empty when it cannot run.
std::string FirstLineOf(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    std::string text = read ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// A phone photo as a recent iPhone writes it: 4284 x 5712 as shown, in 5 x 9
// tiles of 896 x 640 stored a quarter turn away (the file's rotation turns it
// upright), a Display P3 profile, and an HDR gain map among its auxiliary
// images, which is not applied. libheif's own
// heif-convert of the same version decodes it apart, to a PNG keeping the
// profile; both go to sRGB through the same profile, so they agree to the
// level wherever the tiles, their order and the orientation do.
TEST(ReadPictureFile, APhonePhotoInTilesWithAGainMapOpensUprightAtItsSize) {
    const std::string path = std::string(KADRIX_CORPUS) + "/heif/apple-heic-gainmap.heic";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
    const PictureFile file = ReadPictureFile(path, std::nullopt);
    EXPECT_EQ(file.format, ImageFormat::Heif);
    const Picture& picture = file.picture;
    ASSERT_EQ(picture.width(), 4284);
    ASSERT_EQ(picture.height(), 5712);

    // Points across the picture, some on either side of a tile's edge: the
    // turn puts the edges 896 apart from the right (4284 - 896 = 3388) and 640
    // apart from the top.
    std::vector<std::pair<int, int>> points;
    for (int x : {0, 1595, 1596, 2142, 3387, 3388, 4283})
        for (int y : {0, 639, 640, 2856, 5119, 5120, 5711}) points.emplace_back(x, y);
    std::set<Pixel> colours;
    for (const auto& [x, y] : points) colours.insert(picture.at(x, y) & 0xFFFFFF);
    EXPECT_GT(colours.size(), 10u) << "a photo, not one flat colour";

    const std::string libheif = heif_get_version();
    const std::string tool = FirstLineOf("heif-convert --version 2>/dev/null");
    if (tool != libheif) GTEST_SKIP() << "no heif-convert of libheif " << libheif << " to compare with (" << tool << ")";
    const ScratchFolder folder("heif-convert");
    const std::string png = folder.path("primary.png");
    ASSERT_EQ(std::system(("heif-convert --quiet --png-compression-level 1 '" + path + "' '" + png + "' >/dev/null").c_str()), 0);
    const PictureFile reference = ReadPictureFile(png, ImageFormat::Png);
    ASSERT_EQ(reference.picture.width(), picture.width());
    ASSERT_EQ(reference.picture.height(), picture.height());
    for (const auto& [x, y] : points) {
        const Pixel ours = picture.at(x, y), theirs = reference.picture.at(x, y);
        const int d = std::max({std::abs(RedOf(ours) - RedOf(theirs)), std::abs(GreenOf(ours) - GreenOf(theirs)),
                                std::abs(BlueOf(ours) - BlueOf(theirs))});
        EXPECT_LE(d, 1) << "at " << x << ", " << y << std::hex << ": " << (ours & 0xFFFFFF) << " against "
                        << (theirs & 0xFFFFFF);
    }
}

}  // namespace
}  // namespace kadrix
