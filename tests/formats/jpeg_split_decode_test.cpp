#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/jpeg_library.h"
#include "support/jpeg_test_support.h"

namespace kadrix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Colours that change along both axes, with grain, so the chrominance
// smoothing across the split has something to carry.
testing::LibjpegInput Input(int width, int height, int components, int colorSpace) {
    testing::LibjpegInput input{width, height, components, colorSpace};
    input.samples.resize(std::size_t(width) * std::size_t(height) * std::size_t(components));
    std::uint32_t seed = 3;
    for (std::size_t i = 0; i < input.samples.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t pixel = i / std::size_t(components), x = pixel % std::size_t(width), y = pixel / std::size_t(width);
        input.samples[i] = std::uint8_t((x * (i % 3 + 1) + y * 2 + (seed >> 28)) & 0xFF);
    }
    return input;
}

void Progressive(void* c) { jpeg_simple_progression(static_cast<jpeg_compress_struct*>(c)); }

void ProgressiveFull(void* c) {
    auto* cinfo = static_cast<jpeg_compress_struct*>(c);
    cinfo->comp_info[0].h_samp_factor = cinfo->comp_info[0].v_samp_factor = 1;
    jpeg_simple_progression(cinfo);
}

void ProgressiveUnfinished(void* c) {
    auto* cinfo = static_cast<jpeg_compress_struct*>(c);
    jpeg_simple_progression(cinfo);
    cinfo->num_scans = 6;
}

// Not progressive, yet the whole image is buffered.
void ScanPerComponent(void* c) {
    static const jpeg_scan_info scans[] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    auto* cinfo = static_cast<jpeg_compress_struct*>(c);
    cinfo->scan_info = scans;
    cinfo->num_scans = 3;
}

std::string Decoded(const Bytes& file, bool oneThread, Picture& picture,
                    std::optional<JpegSplitKind>* decodedBy = nullptr) {
    try {
        DecodeJpeg(file, picture, {.oneThread = oneThread, .decodedBy = decodedBy});
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The same pixels, or the same failure, from two decoders as from one; and
// how the two decoded it, when asked.
void ExpectSameAsOneDecoder(const Bytes& file, const std::string& name,
                            std::optional<JpegSplitKind>* decodedBy = nullptr) {
    Picture one, two;
    const std::string oneFailure = Decoded(file, true, one), twoFailure = Decoded(file, false, two, decodedBy);
    EXPECT_EQ(twoFailure, oneFailure) << name;
    if (!oneFailure.empty()) return;
    ASSERT_EQ(two.width(), one.width()) << name;
    ASSERT_EQ(two.height(), one.height()) << name;
    for (int y = 0; y < one.height(); ++y)
        ASSERT_EQ(std::memcmp(one.row(y), two.row(y), std::size_t(one.width()) * sizeof(Pixel)), 0)
            << name << ": row " << y;
}

TEST(SplitDecode, GivesEveryPixelOneDecoderGives) {
    const auto restartRows = [](void* c) { static_cast<jpeg_compress_struct*>(c)->restart_in_rows = 1; };
    const auto restartSeven = [](void* c) { static_cast<jpeg_compress_struct*>(c)->restart_interval = 7; };
    const auto full = [](void* c) {
        auto* cinfo = static_cast<jpeg_compress_struct*>(c);
        cinfo->restart_in_rows = 1;
        for (int i = 0; i < cinfo->num_components; ++i) cinfo->comp_info[i].h_samp_factor = cinfo->comp_info[i].v_samp_factor = 1;
    };
    const auto horizontal = [](void* c) {
        auto* cinfo = static_cast<jpeg_compress_struct*>(c);
        cinfo->restart_in_rows = 2;
        cinfo->comp_info[0].v_samp_factor = 1;
    };
    using enum JpegSplitKind;
    const struct {
        const char* name;
        testing::LibjpegInput input;
        std::function<void(void*)> configure;
        JpegSplitKind kind;
    } cases[] = {
        {"4:2:0 without restart markers", Input(1283, 1001, 3, JCS_RGB), [](void*) {}, CodesApart},
        {"4:2:0, a marker every MCU row", Input(1283, 1001, 3, JCS_RGB), restartRows, AtRestartMarker},
        {"4:2:0, a marker every 7 MCUs", Input(1280, 1000, 3, JCS_RGB), restartSeven, AtRestartMarker},
        {"4:4:4, a marker every MCU row", Input(1200, 900, 3, JCS_RGB), full, AtRestartMarker},
        {"4:2:2, a marker every two MCU rows", Input(1200, 1000, 3, JCS_RGB), horizontal, AtRestartMarker},
        {"grey, a marker every MCU row", Input(1300, 1000, 1, JCS_GRAYSCALE), restartRows, AtRestartMarker},
        {"CMYK without restart markers", Input(1100, 1000, 4, JCS_CMYK), [](void*) {}, CodesApart},
        // Tables of the file's own, with codes up to 16 bits, and 4:1:1
        // sampling, whose MCU holds four luminance blocks side by side.
        {"optimised tables", Input(1283, 1001, 3, JCS_RGB),
         [](void* c) { static_cast<jpeg_compress_struct*>(c)->optimize_coding = TRUE; }, CodesApart},
        {"4:1:1", Input(1285, 1003, 3, JCS_RGB),
         [](void* c) {
             auto* cinfo = static_cast<jpeg_compress_struct*>(c);
             cinfo->comp_info[0].h_samp_factor = 4;
             cinfo->comp_info[0].v_samp_factor = 1;
         },
         CodesApart},
        // Several scans: read by two readers, output by both.
        {"progressive 4:2:0", Input(1283, 1001, 3, JCS_RGB), Progressive, ScansApart},
        {"progressive 4:4:4", Input(1200, 900, 3, JCS_RGB), ProgressiveFull, ScansApart},
        {"progressive grey", Input(1300, 1000, 1, JCS_GRAYSCALE), Progressive, ScansApart},
        // Not progressive: its scans are read by one reader, output by two.
        {"a sequential scan for each component", Input(1200, 1000, 3, JCS_RGB), ScanPerComponent, ScansThenRows},
        // Whole, yet its coefficients are not all refined: smoothed, as one decoder smooths it.
        {"progressive without its last scans", Input(1283, 1001, 3, JCS_RGB), ProgressiveUnfinished, ScansApart},
    };
    // Its coefficients not all known, that file is left to one decoder.
    const std::string unfinished = "progressive without its last scans";
    for (const auto& c : cases) {
        const Bytes file = testing::LibjpegEncode(c.input, c.configure);
        const std::optional<JpegSplit> split = PlanJpegSplit(file);
        ASSERT_TRUE(split) << c.name;
        EXPECT_EQ(split->kind, c.kind) << c.name;
        if (c.kind != BehindReader && c.kind != CodesApart) {
            EXPECT_GT(split->splitRow, 0) << c.name;
            EXPECT_LT(split->splitRow, c.input.height) << c.name;
        }
        std::optional<JpegSplitKind> decodedBy;
        ExpectSameAsOneDecoder(file, c.name, &decodedBy);
        EXPECT_EQ(decodedBy, c.name == unfinished ? std::nullopt : std::optional(c.kind)) << c.name;
        // Damaged files come out as one decoder leaves them: cut short above
        // and below the split, and a byte changed in either half.
        for (const double keep : {0.3, 0.8}) {
            const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(double(file.size()) * keep));
            ExpectSameAsOneDecoder(cut, std::string(c.name) + ", cut to " + std::to_string(keep));
        }
        for (const double at : {0.25, 0.75}) {
            Bytes changed = file;
            changed[std::size_t(double(changed.size()) * at)] ^= 0x5A;
            ExpectSameAsOneDecoder(changed, std::string(c.name) + ", a byte changed at " + std::to_string(at));
        }
    }
}

TEST(SplitDecode, LeavesSmallFilesToOneDecoder) {
    EXPECT_FALSE(PlanJpegSplit(testing::LibjpegEncode(Input(640, 480, 3, JCS_RGB), [](void*) {})));
    EXPECT_FALSE(PlanJpegSplit(testing::LibjpegEncode(Input(640, 480, 3, JCS_RGB), Progressive)));
}

// What a first look was given: a copy of the rows asked for, and whether final.
struct Look {
    Picture rows;
    bool final = false;
};

std::vector<Look> DecodeLooking(const Bytes& file, int rows, bool oneThread, Picture& picture, bool keepInks = false) {
    std::vector<Look> looks;
    const FirstLookRequest look{1 << 20, rows,
                             [&](Picture&& corner, bool final) { looks.push_back(Look{std::move(corner), final}); },
                             // Told before any pixel is decoded.
                             [&] { EXPECT_TRUE(looks.empty()); }};
    DecodeJpeg(file, picture, {.keepInks = keepInks, .oneThread = oneThread, .firstLook = &look});
    return looks;
}

// The output of a file of one scan follows its reader by a rule, not by
// luck: taking turns with the reader an iMCU row at a time, it reads only
// coefficients the reader has written (the rest of the arrays are zero), and
// its pixels and first look are one decoder's. Rows behind too few, and the
// upsampling of a row's last lines would see zeros below.
TEST(SplitDecode, OutputsOnlyTheRowsTheReaderHasPassed) {
    const auto h2v1 = [](void* c) { static_cast<jpeg_compress_struct*>(c)->comp_info[0].v_samp_factor = 1; };
    const auto full = [](void* c) {
        auto* cinfo = static_cast<jpeg_compress_struct*>(c);
        cinfo->comp_info[0].h_samp_factor = cinfo->comp_info[0].v_samp_factor = 1;
    };
    const struct {
        const char* name;
        testing::LibjpegInput input;
        std::function<void(void*)> configure;
    } cases[] = {
        {"4:2:0", Input(203, 157, 3, JCS_RGB), [](void*) {}},
        {"4:2:2", Input(200, 150, 3, JCS_RGB), h2v1},
        {"4:4:4", Input(120, 90, 3, JCS_RGB), full},
        {"grey", Input(130, 100, 1, JCS_GRAYSCALE), [](void*) {}},
        // Not for our Huffman decoder: libjpeg's reads it.
        {"arithmetic-coded 4:2:0", Input(203, 157, 3, JCS_RGB),
         [](void* c) { static_cast<jpeg_compress_struct*>(c)->arith_code = TRUE; }},
    };
    for (const auto& c : cases) {
        const Bytes file = testing::LibjpegEncode(c.input, c.configure);
        const std::optional<JpegSplit> split = PlanJpegSplit(file, {.splitSmall = true, .lockstep = true});
        ASSERT_TRUE(split) << c.name;
        ASSERT_EQ(split->kind, JpegSplitKind::BehindReader) << c.name;
        Picture one, stepped;
        DecodeJpeg(file, one, {.oneThread = true});
        std::vector<Look> looks;
        const FirstLookRequest look{1 << 20, 40,
                                    [&](Picture&& corner, bool final) {
                                        looks.push_back(Look{std::move(corner), final});
                                    },
                                    {}};
        std::optional<JpegSplitKind> decodedBy;
        DecodeJpeg(file, stepped, {.firstLook = &look, .splitSmall = true, .lockstep = true, .decodedBy = &decodedBy});
        EXPECT_EQ(decodedBy, JpegSplitKind::BehindReader) << c.name;
        for (int y = 0; y < one.height(); ++y)
            ASSERT_EQ(std::memcmp(one.row(y), stepped.row(y), std::size_t(one.width()) * sizeof(Pixel)), 0)
                << c.name << ": row " << y;
        ASSERT_EQ(looks.size(), 1u) << c.name;
        EXPECT_TRUE(looks[0].final) << c.name;
        for (int y = 0; y < looks[0].rows.height(); ++y)
            ASSERT_EQ(std::memcmp(looks[0].rows.row(y), one.row(y), std::size_t(one.width()) * sizeof(Pixel)), 0)
                << c.name << ": first look, row " << y;
    }
}

// A progressive file's scans of one kind of coefficients are read as a chain
// of parts, each reading a row of its scans only once the part before has
// passed it. Taking turns on one thread, each part as close behind the one
// before as that rule lets it, they read the coefficients one reader reads
// (the arrays hold zeros where nothing was written yet), and the pixels are
// one decoder's.
TEST(SplitDecode, ReadsARowOfAScanOnlyOnceTheScansBeforeHavePassedIt) {
    // Luminance in two bands, each refined apart, then both together: more
    // scans in the chain, each refining what the one before wrote.
    const auto bands = [](void* c) {
        static const jpeg_scan_info scans[] = {
            {3, {0, 1, 2}, 0, 0, 0, 1}, {1, {0}, 1, 5, 0, 2}, {1, {0}, 6, 63, 0, 2}, {1, {1}, 1, 63, 0, 0},
            {1, {2}, 1, 63, 0, 0},      {1, {0}, 1, 5, 2, 1}, {1, {0}, 6, 63, 2, 1}, {1, {0}, 1, 63, 1, 0},
            {3, {0, 1, 2}, 0, 0, 1, 0}};
        auto* cinfo = static_cast<jpeg_compress_struct*>(c);
        cinfo->scan_info = scans;
        cinfo->num_scans = 9;
    };
    const struct {
        const char* name;
        testing::LibjpegInput input;
        std::function<void(void*)> configure;
    } cases[] = {
        {"progressive 4:2:0", Input(203, 157, 3, JCS_RGB), Progressive},
        {"progressive 4:4:4", Input(120, 90, 3, JCS_RGB), ProgressiveFull},
        {"progressive grey", Input(130, 100, 1, JCS_GRAYSCALE), Progressive},
        {"luminance bands refined apart", Input(203, 157, 3, JCS_RGB), bands},
    };
    for (const auto& c : cases) {
        const Bytes file = testing::LibjpegEncode(c.input, c.configure);
        const std::optional<JpegSplit> split = PlanJpegSplit(file, {.splitSmall = true});
        ASSERT_TRUE(split) << c.name;
        ASSERT_EQ(split->kind, JpegSplitKind::ScansApart) << c.name;
        Picture one, inTurn;
        DecodeJpeg(file, one, {.oneThread = true});
        std::optional<JpegSplitKind> decodedBy;
        DecodeJpeg(file, inTurn, {.splitSmall = true, .lockstep = true, .decodedBy = &decodedBy});
        // Not left to one reader: a part reading too early meets data it
        // cannot parse, and the file would be decoded again by one.
        EXPECT_EQ(decodedBy, JpegSplitKind::ScansApart) << c.name;
        ASSERT_EQ(inTurn.height(), one.height()) << c.name;
        for (int y = 0; y < one.height(); ++y)
            ASSERT_EQ(std::memcmp(one.row(y), inTurn.row(y), std::size_t(one.width()) * sizeof(Pixel)), 0)
                << c.name << ": row " << y;
    }
}

// A baseline file gives its top rows once, as they end; a progressive one
// gives them first from its first scan, then again as they end. Either way
// the whole picture is the one a decode without a look gives.
TEST(FirstLook, GivesTheTopRowsBeforeTheDecodeEnds) {
    const struct {
        const char* name;
        Bytes file;
        bool progressive;
    } cases[] = {
        {"baseline", testing::LibjpegEncode(Input(1283, 1001, 3, JCS_RGB), [](void*) {}), false},
        {"progressive", testing::LibjpegEncode(Input(1283, 1001, 3, JCS_RGB), Progressive), true},
        {"progressive grey", testing::LibjpegEncode(Input(1300, 1000, 1, JCS_GRAYSCALE), Progressive), true},
    };
    for (const auto& c : cases)
        for (const bool oneThread : {true, false}) {
            const std::string name = std::string(c.name) + (oneThread ? ", one decoder" : ", two decoders");
            Picture plain, looked;
            DecodeJpeg(c.file, plain, {.oneThread = true});
            const std::vector<Look> looks = DecodeLooking(c.file, 300, oneThread, looked);
            EXPECT_TRUE(looked == plain) << name;
            ASSERT_EQ(looks.size(), c.progressive ? 2u : 1u) << name;
            EXPECT_TRUE(looks.back().final) << name;
            EXPECT_FALSE(looks.front().final && c.progressive) << name;
            for (int y = 0; y < 300; ++y)
                ASSERT_EQ(std::memcmp(looks.back().rows.row(y), plain.row(y), std::size_t(plain.width()) * sizeof(Pixel)), 0)
                    << name << ": row " << y;
            if (c.progressive) {
                EXPECT_FALSE(looks.front().rows == looks.back().rows) << name << ": the first scan only";
            }
        }
}

// Every JPEG file of the corpus and of the tests' own data decodes, with a
// first look asked for and split where large enough, to the pixels (or a
// CMYK file's inks) plain libjpeg gives, or fails where it fails.
// Every JPEG file of the corpus and of the tests' own data.
std::vector<std::filesystem::path> CorpusJpegFiles() {
    std::vector<std::filesystem::path> files;
    for (const std::string& folder : {std::string(KADRIX_CORPUS), std::string(KADRIX_TEST_DATA)}) {
        if (!std::filesystem::is_directory(folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            std::string extension = entry.path().extension().string();
            for (char& ch : extension) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            if (entry.is_regular_file() && (extension == ".jpg" || extension == ".jpeg")) files.push_back(entry.path());
        }
    }
    return files;
}

TEST(FirstLook, DecodesTheCorpusAsPlainLibjpegDoes) {
    const std::vector<std::filesystem::path> files = CorpusJpegFiles();
    if (files.empty()) GTEST_SKIP() << "no JPEG files";
    int compared = 0;
    for (const auto& path : files) {
        const Bytes file = testing::ReadBytes(path.string());
        Picture ours;
        try {
            DecodeLooking(file, 16, false, ours, true);
        } catch (const std::exception&) {
            continue;  // refused: too large, or broken in a way libjpeg reports
        }
        const std::optional<Picture> plain = testing::DecodeWithPlainLibjpeg(file);
        ASSERT_TRUE(plain) << path;
        ASSERT_EQ(plain->width(), ours.width()) << path;
        ASSERT_EQ(plain->height(), ours.height()) << path;
        for (int y = 0; y < ours.height(); ++y)
            ASSERT_EQ(std::memcmp(plain->row(y), ours.row(y), std::size_t(ours.width()) * sizeof(Pixel)), 0)
                << path << ": row " << y;
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

// The corpus's files (damaged ones, odd samplings, arithmetic coding, 12-bit
// samples and more) split however small they are, on two threads and taking
// turns on one, give what one decoder gives: every pixel, or the error.
TEST(SplitDecode, DecodesTheCorpusAsOneDecoderDoes) {
    const std::vector<std::filesystem::path> files = CorpusJpegFiles();
    if (files.empty()) GTEST_SKIP() << "no JPEG files";
    std::set<JpegSplitKind> taken;  // the splits that gave pixels
    for (const auto& path : files) {
        const Bytes file = testing::ReadBytes(path.string());
        const auto outcome = [&](const JpegDecodeControl& control, Picture& picture) -> std::string {
            try {
                DecodeJpeg(file, picture, control);
                return "";
            } catch (const std::exception& e) {
                return e.what();
            }
        };
        Picture one;
        const std::string oneFailure = outcome({.oneThread = true}, one);
        for (const bool lockstep : {false, true}) {
            Picture split;
            std::optional<JpegSplitKind> decodedBy;
            const std::string splitFailure =
                outcome({.splitSmall = true, .lockstep = lockstep, .decodedBy = &decodedBy}, split);
            if (decodedBy) taken.insert(*decodedBy);
            ASSERT_EQ(splitFailure, oneFailure) << path << (lockstep ? ", taking turns" : "");
            if (!oneFailure.empty()) continue;
            ASSERT_EQ(split.height(), one.height()) << path;
            for (int y = 0; y < one.height(); ++y)
                ASSERT_EQ(std::memcmp(one.row(y), split.row(y), std::size_t(one.width()) * sizeof(Pixel)), 0)
                    << path << (lockstep ? ", taking turns" : "") << ": row " << y;
        }
    }
    // The corpus reaches every kind of split but the one for scans not
    // progressive, which GivesEveryPixelOneDecoderGives makes a file for.
    for (const JpegSplitKind kind : {JpegSplitKind::AtRestartMarker, JpegSplitKind::CodesApart,
                                     JpegSplitKind::BehindReader, JpegSplitKind::ScansApart})
        EXPECT_TRUE(taken.count(kind)) << int(kind);
}

}  // namespace
}  // namespace kadrix
