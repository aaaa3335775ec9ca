#include <gtest/gtest.h>

#include <jpeglib.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "formats/jpeg_library.h"
#include "support/jpeg_test_support.h"

// Damaged files made to trip the decode that splits a large file between two
// decoders: each must decode as one decoder decodes it, on every run, alone
// or with other decodes at once.

namespace kadrix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 1.54 megapixels, 69 MCU rows of 4:2:0: large enough to be split.
constexpr int kWidth = 1400, kHeight = 1100;

// Colours that change along both axes, with grain, so that every scan has
// coefficients to code.
const testing::LibjpegInput& Grainy() {
    static const testing::LibjpegInput input = [] {
        testing::LibjpegInput made{kWidth, kHeight, 3, JCS_RGB};
        made.samples.resize(std::size_t(kWidth) * kHeight * 3);
        std::uint32_t seed = 7;
        for (std::size_t i = 0; i < made.samples.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            const std::size_t pixel = i / 3, x = pixel % kWidth, y = pixel / kWidth;
            made.samples[i] = std::uint8_t((x * (i % 3 + 1) + y * 2 + (seed >> 27)) & 0xFF);
        }
        return made;
    }();
    return input;
}

Bytes Encode(const std::function<void(jpeg_compress_struct&)>& configure) {
    return testing::LibjpegEncode(Grainy(), [&](void* c) { configure(*static_cast<jpeg_compress_struct*>(c)); });
}

bool IsRestart(std::uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

// Where a scan's coded data lies: from after its SOS segment to the next
// marker that is not a restart marker.
struct CodedData {
    std::size_t from = 0, to = 0;
};

std::vector<CodedData> Scans(const Bytes& file) {
    std::vector<CodedData> scans;
    std::size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF && file[at + 1] != 0xD9) {
        const std::uint8_t marker = file[at + 1];
        at += 2 + std::size_t(file[at + 2] << 8 | file[at + 3]);
        if (marker != 0xDA) continue;
        CodedData scan{at, at};
        while (scan.to + 1 < file.size() &&
               !(file[scan.to] == 0xFF && file[scan.to + 1] != 0x00 && !IsRestart(file[scan.to + 1])))
            ++scan.to;
        scans.push_back(scan);
        at = scan.to;
    }
    return scans;
}

// The positions of the restart markers in the first scan's coded data.
std::vector<std::size_t> RestartMarkers(const Bytes& file) {
    const CodedData scan = Scans(file).at(0);
    std::vector<std::size_t> markers;
    for (std::size_t i = scan.from; i + 1 < scan.to; ++i)
        if (file[i] == 0xFF && IsRestart(file[i + 1])) markers.push_back(i);
    return markers;
}

// The file with the coded data between restart markers m and m + 1 taken
// out, so that the two sit side by side; every marker is kept.
Bytes WithEmptyInterval(const Bytes& file, std::size_t m) {
    const std::vector<std::size_t> markers = RestartMarkers(file);
    Bytes out(file.begin(), file.begin() + std::ptrdiff_t(markers.at(m) + 2));
    out.insert(out.end(), file.begin() + std::ptrdiff_t(markers.at(m + 1)), file.end());
    return out;
}

Bytes WithoutLast(const Bytes& file, std::size_t count) {
    return Bytes(file.begin(), file.end() - std::ptrdiff_t(count));
}

// The file with a marker segment put between the end of its coded data and EOI.
Bytes WithSegmentBeforeEnd(const Bytes& file, std::uint8_t marker, const Bytes& body) {
    Bytes out = WithoutLast(file, 2);
    const std::size_t length = body.size() + 2;
    out.insert(out.end(), {0xFF, marker, std::uint8_t(length >> 8), std::uint8_t(length)});
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// The file with its frame header's marker made another, which libjpeg then
// decodes the scans by.
Bytes WithFrameMarker(Bytes file, std::uint8_t marker) {
    for (std::size_t at = 2; at + 4 <= file.size() && file[at] == 0xFF;
         at += 2 + std::size_t(file[at + 2] << 8 | file[at + 3]))
        if (file[at + 1] >= 0xC0 && file[at + 1] <= 0xC2) {
            file[at + 1] = marker;
            return file;
        }
    ADD_FAILURE() << "no frame header";
    return file;
}

// The file with a stretch of a scan's coded data changed, a tenth of the way
// in: no marker is made or unmade, so the file's layout stays as it was.
Bytes WithScanScrambled(Bytes file, std::size_t scan) {
    const CodedData coded = Scans(file).at(scan);
    const std::size_t from = coded.from + (coded.to - coded.from) / 10, to = from + (coded.to - coded.from) / 50 + 16;
    std::uint32_t seed = 11;
    for (std::size_t i = from; i < to && i + 1 < coded.to; ++i) {
        if (file[i] == 0xFF) {
            ++i;  // the byte after it too
            continue;
        }
        seed = seed * 1103515245u + 12345u;
        const std::uint8_t changed = std::uint8_t(file[i] ^ (seed >> 24));
        if (changed != 0xFF) file[i] = changed;
    }
    return file;
}

struct Outcome {
    std::string failure;  // empty when the decode succeeded
    Picture picture;
    std::optional<Picture> finalLook;  // the first look's corner given as final
};

Outcome Decode(const Bytes& file, JpegDecodeControl control, bool looking = false) {
    Outcome outcome;
    const FirstLookRequest look{1 << 20, 300, [&](Picture&& corner, bool final) {
                                 if (final) outcome.finalLook = std::move(corner);
                             },
                             {}};
    if (looking) control.firstLook = &look;
    try {
        DecodeJpeg(file, outcome.picture, control);
    } catch (const std::exception& e) {
        outcome.failure = e.what();
    }
    return outcome;
}

// The rows of `got` from the top that are not those of `one`: first, last and
// how many; empty when all are the same.
std::string RowsDiffering(const Picture& one, const Picture& got, const char* what) {
    int first = -1, last = -1, count = 0;
    for (int y = 0; y < got.height(); ++y)
        if (std::memcmp(one.row(y), got.row(y), std::size_t(got.width()) * sizeof(Pixel)) != 0) {
            if (first < 0) first = y;
            last = y;
            ++count;
        }
    if (count == 0) return "";
    return std::string(what) + " rows " + std::to_string(first) + " to " + std::to_string(last) + " differ (" +
           std::to_string(count) + " rows)";
}

// What a decode gave that one decoder did not; empty when it gave the same.
std::string Difference(const Outcome& one, const Outcome& got) {
    const auto told = [](const std::string& failure) {
        return failure.empty() ? std::string("no error") : '"' + failure + '"';
    };
    if (got.failure != one.failure) return told(got.failure) + " where one decoder gives " + told(one.failure);
    if (!one.failure.empty()) return "";
    if (got.picture.width() != one.picture.width() || got.picture.height() != one.picture.height())
        return "a picture of another size";
    std::string difference = RowsDiffering(one.picture, got.picture, "picture");
    if (difference.empty() && got.finalLook) {
        if (got.finalLook->width() != one.picture.width() || got.finalLook->height() > one.picture.height())
            return "a first look of another size";
        difference = RowsDiffering(one.picture, *got.finalLook, "first look's");
    }
    return difference;
}

// Decodes the file as the program does (split between two decoders) many
// times in a row, with a first look asked for when `looking`, then on four
// threads at once, and expects every decode to give what one decoder gives.
void ExpectEverySplitDecodeLikeOne(const Bytes& file, const std::string& name, int inARow, bool looking) {
    ASSERT_TRUE(PlanJpegSplit(file)) << name << ": not split";
    const Outcome one = Decode(file, {.oneThread = true});
    std::vector<std::string> differences;
    int decodes = 0;
    const auto compare = [&](const Outcome& got, const std::string& which) {
        ++decodes;
        if (std::string difference = Difference(one, got); !difference.empty())
            differences.push_back(which + ": " + difference);
    };
    for (int run = 0; run < inARow; ++run) compare(Decode(file, {}), "run " + std::to_string(run));
    for (int run = 0; looking && run < inARow / 2; ++run)
        compare(Decode(file, {}, true), "with a first look, run " + std::to_string(run));
    constexpr int kThreads = 4, kEach = 3;
    std::array<std::vector<Outcome>, kThreads> atOnce;
    {
        std::vector<std::jthread> threads;
        for (auto& outcomes : atOnce)
            threads.emplace_back([&] {
                for (int run = 0; run < kEach; ++run) outcomes.push_back(Decode(file, {}));
            });
    }
    for (int t = 0; t < kThreads; ++t)
        for (int run = 0; run < kEach; ++run)
            compare(atOnce[std::size_t(t)][std::size_t(run)],
                    "thread " + std::to_string(t) + ", run " + std::to_string(run));
    std::string shown;
    for (std::size_t i = 0; i < differences.size() && i < 4; ++i) shown += "\n  " + differences[i];
    EXPECT_TRUE(differences.empty()) << name << " (one decoder: "
                                     << (one.failure.empty() ? "decoded" : one.failure) << "): " << differences.size()
                                     << " of " << decodes << " split decodes differ" << shown;
}

// Two restart markers side by side (an interval with no coded data), which
// one decoder reads as an interval of nothing; with the file cut short
// before its end as well, and the empty interval where the lower decoder
// enters the coded data.
TEST(HostileSplitDecode, EmptyRestartIntervals) {
    const Bytes file = Encode([](jpeg_compress_struct& c) { c.restart_in_rows = 1; });
    const std::optional<JpegSplit> split = PlanJpegSplit(file);
    ASSERT_TRUE(split && split->kind == JpegSplitKind::AtRestartMarker);
    // The lower decoder starts an MCU row (16 rows) above the split, entering
    // the coded data after the marker before that row; marker m comes before
    // MCU row m + 1.
    const std::size_t entry = std::size_t(split->splitRow / 16 - 2);
    const std::size_t threeQuarters = RestartMarkers(file).size() * 3 / 4;
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"an empty interval three quarters through, the end cut off",
         WithoutLast(WithEmptyInterval(file, threeQuarters), 200)},
        {"an empty interval where the lower decoder enters, the end cut off",
         WithoutLast(WithEmptyInterval(file, entry), 200)},
        {"an empty interval three quarters through", WithEmptyInterval(file, threeQuarters)},
    };
    for (const auto& c : cases) ExpectEverySplitDecodeLikeOne(c.file, c.name, 12, false);
}

// Scans whose coded data make libjpeg write coefficients outside the band the
// scan's header gives: corrupt run lengths in an AC scan go past its last
// coefficient, and a frame header of sequential coding over a progressive
// file's scans makes every scan code whole blocks.
TEST(HostileSplitDecode, ScansThatWriteOutsideTheirBands) {
    const auto simple = [](jpeg_compress_struct& c) { jpeg_simple_progression(&c); };
    // The luminance's AC coefficients in two bands refined apart, the first
    // scan the luminance's alone.
    const auto bands = [](jpeg_compress_struct& c) {
        static const jpeg_scan_info scans[] = {
            {1, {0}, 0, 0, 0, 1},       {2, {1, 2}, 0, 0, 0, 1}, {1, {0}, 1, 5, 0, 0},
            {1, {0}, 6, 63, 0, 2},      {1, {1}, 1, 63, 0, 0},   {1, {2}, 1, 63, 0, 0},
            {1, {0}, 6, 63, 2, 1},      {1, {0}, 6, 63, 1, 0},   {3, {0, 1, 2}, 0, 0, 1, 0},
        };
        c.scan_info = scans;
        c.num_scans = int(std::size(scans));
    };
    const Bytes simpleFile = Encode(simple), bandsFile = Encode(bands);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"simple progression, its first luminance AC scan scrambled", WithScanScrambled(simpleFile, 1)},
        {"simple progression, a chrominance AC scan scrambled", WithScanScrambled(simpleFile, 2)},
        {"two luminance AC bands, the lower band's scan scrambled", WithScanScrambled(bandsFile, 2)},
        {"two luminance AC bands, framed as extended sequential (SOF1)", WithFrameMarker(bandsFile, 0xC1)},
        {"two luminance AC bands, framed as baseline (SOF0)", WithFrameMarker(bandsFile, 0xC0)},
        {"simple progression, framed as extended sequential (SOF1)", WithFrameMarker(simpleFile, 0xC1)},
    };
    for (const auto& c : cases) ExpectEverySplitDecodeLikeOne(c.file, c.name, 20, true);
}

// A baseline file with a bad table after its coded data:
// one decoder reads it on its way to the end of the file and fails.
TEST(HostileSplitDecode, BadTableAfterTheCodedData) {
    // With restart markers, entered at one; without, its coded data decoded
    // from its start and from its middle.
    for (const bool markers : {true, false}) {
        const Bytes file = Encode([markers](jpeg_compress_struct& c) { c.restart_in_rows = markers ? 1 : 0; });
        Bytes countsPastAll{0x00};  // a DC table 0 of 16 x 32 codes
        countsPastAll.resize(1 + 16, 32);
        countsPastAll.resize(1 + 16 + 16, 0);
        Bytes noSuchTable{0x07};  // Huffman table 7: libjpeg has four
        noSuchTable.resize(1 + 16, 0);
        noSuchTable[1] = 1;
        noSuchTable.push_back(0);
        Bytes noSuchQuantisation(1 + 64, 1);
        noSuchQuantisation[0] = 0x09;  // quantisation table 9: there are four
        const struct {
            const char* name;
            Bytes file;
        } cases[] = {
            {"a Huffman table of more than 256 codes", WithSegmentBeforeEnd(file, 0xC4, countsPastAll)},
            {"a Huffman table of an index past the last", WithSegmentBeforeEnd(file, 0xC4, noSuchTable)},
            {"a quantisation table of an index past the last", WithSegmentBeforeEnd(file, 0xDB, noSuchQuantisation)},
        };
        for (const auto& c : cases)
            ExpectEverySplitDecodeLikeOne(c.file, std::string(c.name) + (markers ? ", restart markers" : ""), 12, false);
    }
}

}  // namespace
}  // namespace kadrix
