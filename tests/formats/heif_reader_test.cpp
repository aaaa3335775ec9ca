#include "formats/heif_reader.h"

#include <libheif/heif.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/picture_limit.h"
#include "formats/image_format_error.h"
#include "formats/picture_file.h"
#include "formats/picture_metadata.h"
#include "base/file_bytes.h"
#include "formats/reader_refusals.h"
#include "support/byte_case.h"
#include "support/picture_grid.h"

namespace kadrix {
namespace {

using namespace kadrix::testing;

// A picture to encode: samples interleaved R, G, B (and A), 8 bits each, or
// 10 bits each in 16-bit words.
struct Source {
    int width = 64, height = 64;
    int depth = 8;
    bool alpha = false;
    std::function<std::vector<unsigned>(int x, int y)> sample;  // R, G, B (, A) at x, y
    heif_orientation orientation = heif_orientation_normal;
    std::vector<std::uint8_t> iccProfile{};
};

struct Encoded {
    std::vector<std::uint8_t> bytes;
    std::string missing;  // why there is nothing to test, when bytes is empty
};

const char* NameOf(heif_compression_format format) { return format == heif_compression_AV1 ? "AVIF" : "HEIC"; }

extern "C" heif_error AppendHeifBytes(heif_context*, const void* data, std::size_t size, void* out) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(out);
    bytes->insert(bytes->end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

// Encodes with libheif at quality 90, or tells why it cannot: Debian's libheif
// may be built without one of its encoders.
Encoded Encode(const Source& source, heif_compression_format format) {
    if (!heif_have_encoder_for_format(format)) return {{}, std::string("libheif has no ") + NameOf(format) + " encoder"};
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    heif_encoder* rawEncoder = nullptr;
    heif_error error = heif_context_get_encoder_for_format(context.get(), format, &rawEncoder);
    if (error.code != heif_error_Ok) return {{}, std::string("no ") + NameOf(format) + " encoder: " + error.message};
    std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoder(rawEncoder, heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder.get(), 90);

    const bool deep = source.depth > 8;
    const heif_chroma chroma = deep ? (source.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (source.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* rawImage = nullptr;
    EXPECT_EQ(heif_image_create(source.width, source.height, heif_colorspace_RGB, chroma, &rawImage).code, heif_error_Ok);
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif_image_release);
    EXPECT_EQ(heif_image_add_plane(image.get(), heif_channel_interleaved, source.width, source.height, source.depth).code,
              heif_error_Ok);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    for (int y = 0; y < source.height; ++y) {
        std::uint8_t* out = plane + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < source.width; ++x)
            for (unsigned s : source.sample(x, y)) {
                *out++ = std::uint8_t(s);
                if (deep) *out++ = std::uint8_t(s >> 8);
            }
    }
    if (!source.iccProfile.empty())
        heif_image_set_raw_color_profile(image.get(), "prof", source.iccProfile.data(), source.iccProfile.size());

    std::unique_ptr<heif_encoding_options, decltype(&heif_encoding_options_free)> options(heif_encoding_options_alloc(),
                                                                                          heif_encoding_options_free);
    options->image_orientation = source.orientation;
    error = heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), nullptr);
    if (error.code != heif_error_Ok) return {{}, std::string(NameOf(format)) + " encoding failed: " + error.message};
    Encoded encoded;
    heif_writer writer{1, AppendHeifBytes};
    EXPECT_EQ(heif_context_write(context.get(), &writer, &encoded.bytes).code, heif_error_Ok);
    return encoded;
}

#define ENCODE_OR_SKIP(var, source, format)              \
    const Encoded var##Encoded = Encode(source, format); \
    if (var##Encoded.bytes.empty()) GTEST_SKIP() << var##Encoded.missing; \
    const std::vector<std::uint8_t>& var = var##Encoded.bytes

// Four flat quadrants, so that lossy coding keeps each one's colour away from
// the edges: red, green / blue, grey 128.
std::vector<unsigned> Quadrants(int x, int y, int width, int height) {
    const bool right = x >= width / 2, bottom = y >= height / 2;
    if (!bottom) return right ? std::vector<unsigned>{0, 255, 0} : std::vector<unsigned>{255, 0, 0};
    return right ? std::vector<unsigned>{128, 128, 128} : std::vector<unsigned>{0, 0, 255};
}

// Lossy coding at quality 90 moves a flat area's colour by a few levels; YCbCr
// with subsampled chroma and back rounds a few more. 12 of 255 per sample
// covers both encoders with room, and is far below the distance between the
// test colours.
constexpr int kLossyTolerance = 12;

::testing::AssertionResult Near(Pixel actual, Pixel expected, int tolerance = kLossyTolerance) {
    const int d = std::max({std::abs(RedOf(actual) - RedOf(expected)), std::abs(GreenOf(actual) - GreenOf(expected)),
                            std::abs(BlueOf(actual) - BlueOf(expected))});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    char text[64];
    std::snprintf(text, sizeof text, "%06X is not within %d of %06X", unsigned(actual & 0xFFFFFF), tolerance,
                  unsigned(expected & 0xFFFFFF));
    return ::testing::AssertionFailure() << text;
}

class HeifReads : public ::testing::TestWithParam<heif_compression_format> {};

std::string FormatName(const ::testing::TestParamInfo<heif_compression_format>& info) { return NameOf(info.param); }

Source QuadrantSource(int width, int height) {
    return {.width = width, .height = height, .sample = [width, height](int x, int y) { return Quadrants(x, y, width, height); }};
}

TEST_P(HeifReads, ThePrimaryImageAtItsSizeWithColoursCloseToTheSource) {
    ENCODE_OR_SKIP(bytes, QuadrantSource(64, 48), GetParam());
    PictureMetadata metadata;
    metadata.exif = {1, 2, 3};  // replaced whole
    const Picture picture = ReadHeif(bytes, metadata);
    ASSERT_EQ(picture.width(), 64);
    ASSERT_EQ(picture.height(), 48);
    // The centre of each quadrant.
    EXPECT_TRUE(Near(picture.at(16, 12), kRed));
    EXPECT_TRUE(Near(picture.at(48, 12), kGreen));
    EXPECT_TRUE(Near(picture.at(16, 36), kBlue));
    EXPECT_TRUE(Near(picture.at(48, 36), MakePixel(128, 128, 128)));
    EXPECT_EQ(picture.format.palette, false);
    EXPECT_EQ(picture.format.bitsPerPixel, 24);
    EXPECT_FALSE(picture.transparentColor);
    EXPECT_TRUE(metadata.iccProfile.empty()) << "an nclx colour description is no ICC profile";
    EXPECT_TRUE(metadata.exif.empty());
}

TEST_P(HeifReads, TheIccProfileAsStored) {
    Source source = QuadrantSource(32, 32);
    // Any bytes do: libheif keeps the profile without reading it.
    for (int i = 0; i < 300; ++i) source.iccProfile.push_back(std::uint8_t(i * 7));
    ENCODE_OR_SKIP(bytes, source, GetParam());
    PictureMetadata metadata;
    ReadHeif(bytes, metadata);
    EXPECT_EQ(metadata.iccProfile, source.iccProfile);
    EXPECT_TRUE(metadata.exif.empty());
}

// Alpha 255 shows the colour, 0 white, 128 over black (128 * 0 + 255 * 127 +
// 127) / 255 = 127. Alpha is coded lossily too, so the tolerance holds.
TEST_P(HeifReads, AlphaOverWhite) {
    const Source source{.width = 64, .height = 64, .alpha = true, .sample = [](int x, int) {
                            if (x < 21) return std::vector<unsigned>{255, 0, 0, 255};
                            if (x < 42) return std::vector<unsigned>{0, 0, 0, 0};
                            return std::vector<unsigned>{0, 0, 0, 128};
                        }};
    ENCODE_OR_SKIP(bytes, source, GetParam());
    PictureMetadata metadata;
    const Picture picture = ReadHeif(bytes, metadata);
    EXPECT_TRUE(Near(picture.at(8, 32), kRed));
    EXPECT_TRUE(Near(picture.at(31, 32), kWhite));
    EXPECT_TRUE(Near(picture.at(54, 32), MakePixel(127, 127, 127)));
}

// libheif turns and mirrors as the file's irot and imir say (written here from
// an EXIF-style orientation). Left half red, right half blue, 64 x 32.
struct TurnCase {
    const char* name;
    heif_orientation orientation;
    int width, height;
    // Where red and blue show after the transformation.
    int redX, redY, blueX, blueY;
};
void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class HeifTurns : public ::testing::TestWithParam<TurnCase> {};

TEST_P(HeifTurns, AsTheFileSays) {
    const TurnCase& c = GetParam();
    Source source{.width = 64, .height = 32, .sample = [](int x, int) {
                      return x < 32 ? std::vector<unsigned>{255, 0, 0} : std::vector<unsigned>{0, 0, 255};
                  }};
    source.orientation = c.orientation;
    ENCODE_OR_SKIP(bytes, source, heif_compression_HEVC);
    PictureMetadata metadata;
    const Picture picture = ReadHeif(bytes, metadata);
    ASSERT_EQ(picture.width(), c.width);
    ASSERT_EQ(picture.height(), c.height);
    EXPECT_TRUE(Near(picture.at(c.redX, c.redY), kRed));
    EXPECT_TRUE(Near(picture.at(c.blueX, c.blueY), kBlue));
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, HeifTurns,
    ::testing::Values(
        TurnCase{"Normal", heif_orientation_normal, 64, 32, 16, 16, 48, 16},
        // A quarter turn clockwise: the left half comes to the top.
        TurnCase{"QuarterTurnClockwise", heif_orientation_rotate_90_cw, 32, 64, 16, 16, 16, 48},
        // A quarter turn anticlockwise: the left half comes to the bottom.
        TurnCase{"QuarterTurnAnticlockwise", heif_orientation_rotate_270_cw, 32, 64, 16, 48, 16, 16},
        TurnCase{"MirroredLeftToRight", heif_orientation_flip_horizontally, 64, 32, 48, 16, 16, 16}),
    kCaseName);

INSTANTIATE_TEST_SUITE_P(Formats, HeifReads, ::testing::Values(heif_compression_HEVC, heif_compression_AV1), FormatName);

// 10-bit samples v become round(v * 255 / 1023), half up. The expected values
// are computed from libheif's own 10-bit decode of the same file, so lossy
// coding cannot make them differ; flat areas of the values below keep them
// near the source (2 -> 0.499 -> 0, 514 -> 128.1 -> 128, 1021 -> 254.5 -> 255).
// HEIC only: libaom 3.6 aborts on libheif 1.15's 10-bit AVIF settings.
TEST(ReadHeif, TenBitSamplesRoundedToEightBits) {
    const Source source{.width = 64, .height = 64, .depth = 10, .sample = [](int x, int y) {
                            const unsigned a = x < 32 ? 2 : 514, b = y < 32 ? 1021 : 300;
                            return std::vector<unsigned>{a, b, 700};
                        }};
    ENCODE_OR_SKIP(bytes, source, heif_compression_HEVC);

    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    ASSERT_EQ(heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr).code,
              heif_error_Ok);
    heif_image_handle* rawHandle = nullptr;
    ASSERT_EQ(heif_context_get_primary_image_handle(context.get(), &rawHandle).code, heif_error_Ok);
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle, heif_image_handle_release);
    if (heif_image_handle_get_luma_bits_per_pixel(handle.get()) != 10)
        GTEST_SKIP() << "the HEVC encoder wrote " << heif_image_handle_get_luma_bits_per_pixel(handle.get())
                     << " bits, not 10";
    heif_image* rawImage = nullptr;
    ASSERT_EQ(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RRGGBB_LE, nullptr).code,
              heif_error_Ok);
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif_image_release);
    ASSERT_EQ(heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved), 10);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    Picture expected(64, 64);
    const auto eight = [](unsigned v) { return std::uint8_t((v * 510 + 1023) / 2046); };  // v * 255 / 1023, half up
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t* p = plane + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 6;
            expected.set(x, y, MakePixel(eight(p[0] | p[1] << 8), eight(p[2] | p[3] << 8), eight(p[4] | p[5] << 8)));
        }

    PictureMetadata metadata;
    const Picture picture = ReadHeif(bytes, metadata);
    EXPECT_EQ(Grid(picture), Grid(expected));
    EXPECT_TRUE(Near(picture.at(16, 16), MakePixel(0, 255, 174), 3));    // 700 -> 174.5 -> 174 or 175
    EXPECT_TRUE(Near(picture.at(48, 48), MakePixel(128, 75, 174), 3));   // 300 -> 74.8 -> 75
}

// Side of a square just over the picture limit: 30001 for the program's
// 900 million pixels.
constexpr std::uint32_t kSideOverLimit = std::uint32_t(std::sqrt(double(kMaxPicturePixels))) + 1;

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + std::size_t(i)) = std::uint8_t(value >> (24 - 8 * i));
}

void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    bytes.at(at) = std::uint8_t(value >> 8);
    bytes.at(at + 1) = std::uint8_t(value);
}

// Where the first box of the type starts its contents (past its size and type).
std::size_t ContentsOf(const std::vector<std::uint8_t>& bytes, const char (&type)[5]) {
    const auto at = std::search(bytes.begin(), bytes.end(), type, type + 4);
    return at == bytes.end() ? 0 : std::size_t(at - bytes.begin()) + 4;
}

// Refused for its size, by the reader or by libheif's side limit, which the
// reader sets to the square root of the picture limit.
void ExpectRefusedForItsSize(const std::vector<std::uint8_t>& bytes) {
    PictureMetadata metadata;
    try {
        ReadHeif(bytes, metadata);
        ADD_FAILURE() << "decoded";
    } catch (const ImageFormatError& error) {
        EXPECT_NE(dynamic_cast<const PictureTooLarge*>(&error), nullptr) << error.what();
        EXPECT_TRUE(error.reason() == "picture too large" ||
                    error.reason().find("exceeds the maximum image size") != std::string::npos)
            << error.reason();
    }
}

// The image's ispe property claiming far more pixels than the coded picture
// has: refused from the header, before the decoder runs.
TEST(ReadHeif, RefusesASizeBeyondThePictureLimitBeforeDecoding) {
    ENCODE_OR_SKIP(bytes, QuadrantSource(64, 64), heif_compression_HEVC);
    std::vector<std::uint8_t> patched = bytes;
    const std::size_t ispe = ContentsOf(patched, "ispe");
    ASSERT_NE(ispe, 0u);
    Put32(patched, ispe + 4, kSideOverLimit);  // past the version and flags
    Put32(patched, ispe + 8, kSideOverLimit);
    ExpectRefusedForItsSize(patched);
}

// Found by the fuzzer: a grid image whose own header (in idat) claims a canvas
// far larger than its ispe. libheif 1.15 allocates the canvas from the grid's
// header, checked only against its own side limit (by default 32768), and
// shows that size nowhere before decoding: 30001 x 30001 would have taken 2.7
// GB. libheif 1.15 wraps an odd-sized HEVC picture in a one-tile grid; newer
// ones do not, and the corpus's phone photo stands in, whose idat begins with
// its primary picture's grid.
TEST(ReadHeif, RefusesAGridClaimingACanvasBeyondThePictureLimit) {
    ENCODE_OR_SKIP(encoded, QuadrantSource(63, 63), heif_compression_HEVC);
    std::vector<std::uint8_t> bytes = encoded;
    PictureMetadata metadata;
    if (ContentsOf(bytes, "idat") != 0 && ContentsOf(bytes, "grid") != 0) {
        EXPECT_EQ(ReadHeif(bytes, metadata).width(), 63) << "the grid as written";
    } else {
        const std::string photo = std::string(KADRIX_CORPUS) + "/heif/apple-heic-gainmap.heic";
        if (!std::filesystem::exists(photo)) GTEST_SKIP() << "libheif wrote no grid for an odd size, and no " << photo;
        bytes = ReadFileBytes(photo);
    }
    const std::size_t idat = ContentsOf(bytes, "idat");
    ASSERT_NE(idat, 0u);
    ASSERT_EQ(bytes.at(idat + 1) & 1, 0) << "16-bit sizes";
    std::vector<std::uint8_t> patched = bytes;
    Put16(patched, idat + 4, kSideOverLimit);  // version, flags, rows - 1, columns - 1, then width and height
    Put16(patched, idat + 6, kSideOverLimit);
    // libheif's side limit refuses it before the canvas is allocated; the
    // reader's own check of the decoded size would come after it.
    try {
        ReadHeif(patched, metadata);
        FAIL() << "decoded";
    } catch (const ImageFormatError& error) {
        EXPECT_NE(error.reason().find("exceeds the maximum image size"), std::string::npos) << error.reason();
        EXPECT_NE(dynamic_cast<const PictureTooLarge*>(&error), nullptr) << error.what();
    }
}

// HEIC and AVIF files of 32 x 32, those that the encoders here can write.
struct HeifFiles {
    static Picture Read(std::span<const std::uint8_t> bytes, PictureMetadata& metadata,
                        const std::atomic<bool>* stop) {
        return ReadHeif(bytes, metadata, stop);
    }
    static std::vector<SampleFile> Samples(std::string& whyNone) {
        std::vector<SampleFile> samples;
        for (const heif_compression_format format : {heif_compression_HEVC, heif_compression_AV1}) {
            Encoded encoded = Encode(QuadrantSource(32, 32), format);
            if (encoded.bytes.empty())
                whyNone += encoded.missing + "; ";
            else
                samples.push_back({NameOf(format), std::move(encoded.bytes), 32});
        }
        return samples;
    }
    static std::vector<SampleFile> NoFiles() {
        return {{"no bytes", {}},
                {"a PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0}},
                {"an empty ftyp box", {0, 0, 0, 8, 'f', 't', 'y', 'p'}}};
    }
    static constexpr std::size_t kSignatureByte = 5;  // in "ftyp" at 4..7
    static constexpr std::size_t kCuts = 97, kFlips = 211;
};
INSTANTIATE_TYPED_TEST_SUITE_P(Heif, ReaderRefusals, HeifFiles);

// The refusals a newer libheif lifts, and only from libheifs older than 1.17,
// are told as such; every other failure keeps the one format error.
TEST(NewerLibheifReads, OnlyWhatLibheif117ReadsFromAnOlderLibheif) {
    const struct {
        int major, minor;
        const char* message;
        bool newerReads;
    } cases[] = {
        {1, 15, "Too many auxiliary image references", true},
        {1, 16, "Too many auxiliary image references", true},
        {1, 15, "Non-existing alpha image referenced", true},
        {1, 17, "Too many auxiliary image references", false},  // it is the newer libheif
        {2, 0, "Non-existing alpha image referenced", false},
        {1, 15, "Invalid input: No 'ftyp' box", false},  // a broken file stays broken
        {1, 15, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewerLibheifReads(c.major, c.minor, c.message), c.newerReads)
            << c.major << "." << c.minor << " \"" << c.message << "\"";
}

// libheif's refusal of a size names it, "30080x30016" from libheif 1.17 on,
// "30080 x 30016" before: beyond the picture limit, it says so as the reader's
// own check would; within it (libheif 1.15's side limit), or another refusal,
// it stays libheif's.
TEST(ThrowIfLibheifRefusedTheSize, MakesASizeBeyondThePictureLimitSaySo) {
    const std::string newer =
        "Memory allocation error: Security limit exceeded: Image size 30080x30016 exceeds the maximum image size "
        "900000000\n";
    try {
        ThrowIfLibheifRefusedTheSize(newer);
        FAIL() << "not thrown";
    } catch (const PictureTooLarge& error) {
        EXPECT_STREQ(error.what(), "The picture is 903 megapixels; Kadrix opens pictures up to 900");
        EXPECT_EQ(error.reason(), newer);
    }
    EXPECT_THROW(ThrowIfLibheifRefusedTheSize(
                     "Memory allocation error: Security limit exceeded: Image size 40000 x 40000 exceeds the maximum "
                     "image size 30000 x 30000\n"),
                 PictureTooLarge);
    EXPECT_NO_THROW(ThrowIfLibheifRefusedTheSize(
        "Memory allocation error: Security limit exceeded: Image size 40000 x 100 exceeds the maximum image size "
        "30000 x 30000\n"));
    EXPECT_NO_THROW(ThrowIfLibheifRefusedTheSize("Invalid input: No 'ftyp' box"));
}

TEST(NewerLibheifNeeded, NamesTheRunningVersionAndLibheifsMessage) {
    const NewerLibheifNeeded error(1, 15, "Too many auxiliary image references");
    EXPECT_STREQ(error.what(),
                 "This HEIF file needs a newer libheif (1.15 here): Too many auxiliary image references");
    EXPECT_EQ(error.reason(), "Too many auxiliary image references");
    const ImageFormatError& asFormatError = error;  // caught wherever any format error is
    EXPECT_EQ(asFormatError.reason(), error.reason());
}

#if LIBHEIF_NUMERIC_VERSION >= ((1 << 24) | (19 << 16))
// libheif's own limits let through every picture within the picture limit,
// where its default of 512 MB for one allocation refuses a decoded photo of
// 200 megapixels (12240 x 16320, 599 MB as 8-bit RGB), and hold the area to
// the picture limit.
TEST(SetLibheifLimits, LetsAPictureWithinThePictureLimitBeAllocatedAtSixteenBitRgba) {
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                              heif_context_free);
    ASSERT_NE(context, nullptr);
    ASSERT_LT(heif_context_get_security_limits(context.get())->max_memory_block_size, 12240ull * 16320 * 3)
        << "libheif's default already lets the photo through";
    SetLibheifLimits(context.get());
    const heif_security_limits* limits = heif_context_get_security_limits(context.get());
    EXPECT_EQ(limits->max_image_size_pixels, kMaxPicturePixels);
    EXPECT_GE(limits->max_memory_block_size, kMaxPicturePixels * 8);
}
#endif

// The tiles of a gridded photo (45 of them) decoded on one thread and on
// several give the same pixels, every one of them.
TEST(ReadHeif, ATiledPhotoDecodesToTheSamePixelsOnOneThreadAsOnSeveral) {
    const std::string path = std::string(KADRIX_CORPUS) + "/heif/apple-heic-gainmap.heic";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    PictureMetadata oneMetadata, severalMetadata;
    const Picture one = ReadHeif(bytes, oneMetadata, nullptr, 1);
    const Picture several = ReadHeif(bytes, severalMetadata, nullptr, 3);
    ASSERT_EQ(one.width(), 4284);
    ASSERT_EQ(one.height(), 5712);
    ASSERT_EQ(several.width(), one.width());
    ASSERT_EQ(several.height(), one.height());
    const auto differs = std::mismatch(one.data(), one.data() + one.pixelCount(), several.data());
    EXPECT_EQ(differs.first, one.data() + one.pixelCount())
        << "first difference at pixel " << (differs.first - one.data());
    EXPECT_EQ(oneMetadata.iccProfile, severalMetadata.iccProfile);
    EXPECT_FALSE(oneMetadata.iccProfile.empty()) << "the file's Display P3 profile";
}

}  // namespace
}  // namespace kadrix
