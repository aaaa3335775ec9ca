// Walks ../shared/corpus/MANIFEST.tsv and opens every file the way the program
// opens it, by its extension: files expected to decode must give a picture of
// the listed size (and, for PNG, the listed transparent colour); files expected
// to be rejected must give their reader's error; nothing may crash, which the
// sanitizer builds check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file_bytes.h"
#include "base/paths.h"
#include "formats/bmp_reader.h"
#include "formats/gif_reader.h"
#include "formats/image_format_error.h"
#include "formats/png_reader.h"
#include "formats/jpeg_library.h"

namespace kadrix {
namespace {

const std::string kCorpus = KADRIX_CORPUS;

struct Row {
    std::string file, format, structure, expected, note;
};

std::vector<Row> Manifest() {
    std::ifstream in(kCorpus + "/MANIFEST.tsv");
    std::vector<Row> rows;
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        cells.resize(8);
        rows.push_back({cells[0], cells[3], cells[4], cells[6], cells[7]});
    }
    return rows;
}

// The outcome of opening one file as the program would.
struct Opened {
    std::optional<Picture> picture;
    std::string error;  // the user's text, or for GIF and PNG the reader's reason
    bool formatError = false;
};

Opened Open(const std::string& path) {
    const std::string extension = LowerExtension(path);
    Opened opened;
    try {
        if (extension == ".bmp") {
            opened.picture = ReadBmp(ReadFileBytes(path));
        } else if (extension == ".jpg" || extension == ".jpeg") {
            Picture picture;
            DecodeJpeg(ReadFileBytes(path), picture);
            opened.picture = std::move(picture);
        } else if (extension == ".gif") {
            opened.picture = ReadGif(ReadFileBytes(path));
        } else if (extension == ".png") {
            opened.picture = ReadPng(ReadFileBytes(path));
        } else {
            opened.error = "no reader for " + extension;
        }
    } catch (const UserError& error) {
        opened.error = error.what();
    } catch (const ImageFormatError& error) {
        opened.error = error.reason();
        opened.formatError = true;
    }
    return opened;
}

// The error each reader must give for a file it rejects.
bool IsTheReadersError(const std::string& extension, const Opened& opened) {
    if (extension == ".bmp") return opened.error == "Bitmap image is not valid";
    if (extension == ".jpg" || extension == ".jpeg") return opened.error.rfind("JPEG error #", 0) == 0;
    return opened.formatError;
}

// The number after `key` in the text, if the key is there.
std::optional<int> NumberAfter(const std::string& text, const std::string& key) {
    const auto at = text.find(key);
    if (at == std::string::npos) return std::nullopt;
    return std::atoi(text.c_str() + at + key.size());
}

// The first "<width>x<height>" of the structure column (the height of a
// top-down BMP is negative), or for GIF the screen's size.
std::optional<std::pair<int, int>> ListedSize(const Row& row) {
    const std::string& text = row.structure;
    std::size_t from = 0;
    if (row.format == "gif") {
        from = text.find("screen=");
        if (from == std::string::npos) return std::nullopt;
    }
    for (std::size_t i = from; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])) || (i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]))))
            continue;
        char* end = nullptr;
        const long width = std::strtol(text.c_str() + i, &end, 10);
        if (*end != 'x' || !(std::isdigit(static_cast<unsigned char>(end[1])) || end[1] == '-')) continue;
        const long height = std::strtol(end + 1, nullptr, 10);
        return std::pair{int(width), int(std::labs(height))};
    }
    return std::nullopt;
}

// What the structure column says of a PNG's tRNS chunk, read the way the
// reader must: a grey level or colour at the file's depth (16-bit values keep
// their high byte, lower depths are spread over 0..255), or the one fully
// transparent palette entry, whose colour the manifest does not give.
struct ListedTransparency {
    bool present = false;
    std::optional<Pixel> color;
};

ListedTransparency PngTransparency(const Row& row) {
    const int depth = NumberAfter(row.structure, "depth=").value_or(8);
    const auto scaled = [depth](int v) -> std::optional<std::uint8_t> {
        if (depth == 16) return std::uint8_t(v >> 8);
        const int max = (1 << depth) - 1;
        if (v > max) return std::nullopt;
        return std::uint8_t(v * (255 / max));
    };
    if (const auto grey = NumberAfter(row.structure, "tRNS-grey=")) {
        const auto g = scaled(*grey);
        if (!g) return {};
        return {true, MakePixel(*g, *g, *g)};
    }
    const auto rgb = row.structure.find("tRNS-rgb=(");
    if (rgb != std::string::npos) {
        int r = 0, g = 0, b = 0;
        std::sscanf(row.structure.c_str() + rgb, "tRNS-rgb=(%d, %d, %d)", &r, &g, &b);
        return {true, MakePixel(*scaled(r), *scaled(g), *scaled(b))};
    }
    if (row.structure.find("SINGLE-TRANSPARENT-PALETTE-ENTRY") != std::string::npos) return {true, std::nullopt};
    return {};
}

void CheckDecoded(const Row& row, const Picture& picture) {
    if (const auto size = ListedSize(row)) {
        EXPECT_EQ(picture.width(), size->first) << row.file;
        EXPECT_EQ(picture.height(), size->second) << row.file;
    }
    if (row.format == "png" && LowerExtension(row.file) == ".png") {
        const ListedTransparency listed = PngTransparency(row);
        EXPECT_EQ(picture.transparentColor.has_value(), listed.present) << row.file;
        if (listed.color && picture.transparentColor) {
            EXPECT_EQ(*picture.transparentColor, *listed.color) << row.file;
        }
    }
}

// Files the chosen library cannot decode although the manifest lists them as
// good; for them only a clean failure or a right picture is checked.
const std::map<std::string, std::string> kLibraryLimits = {
    {"pygif/max-codes.gif", "giflib refuses an LZW minimum code size above 8 (this file uses 11)"},
};

// Without the corpus there is nothing to sweep: on CI (CI=true), where the
// corpus must be present, that fails the test; elsewhere the test is skipped.
void NoCorpus() {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true")
        ADD_FAILURE() << "no corpus at " << kCorpus << ", which CI must have";
    else
        GTEST_SKIP() << "no corpus at " << kCorpus;
}

void Sweep(const std::string& extensionGroup) {
    if (!std::filesystem::exists(kCorpus + "/MANIFEST.tsv")) return NoCorpus();
    int checked = 0;
    for (const Row& row : Manifest()) {
        const std::string extension = LowerExtension(row.file);
        if (extensionGroup.find(extension) == std::string::npos) continue;
        ++checked;
        const Opened opened = Open(kCorpus + "/" + row.file);
        // Reference renderings ("-") are ordinary, valid pictures.
        if (kLibraryLimits.contains(row.file)) {
            // decode or reject
        } else if (row.expected == "decode" || row.expected == "-") {
            EXPECT_TRUE(opened.picture) << row.file << " was rejected: " << opened.error;
        } else if (row.expected == "reject") {
            EXPECT_FALSE(opened.picture) << row.file << " decoded";
        } else if (row.expected == "reject-as-jpeg") {
            EXPECT_EQ(opened.error, "JPEG error #53") << row.file;
        } else {
            EXPECT_TRUE(row.expected == "decode-or-reject" || row.expected == "reject-or-convert") << row.expected;
        }
        if (opened.picture)
            CheckDecoded(row, *opened.picture);
        else
            EXPECT_TRUE(IsTheReadersError(extension, opened)) << row.file << ": " << opened.error;
    }
    EXPECT_GT(checked, 0);
}

TEST(CorpusSweep, Bmp) { Sweep(".bmp"); }
TEST(CorpusSweep, Gif) { Sweep(".gif"); }
TEST(CorpusSweep, Png) { Sweep(".png"); }
TEST(CorpusSweep, Jpeg) { Sweep(".jpg .jpeg"); }

int LargestChannelDifference(const Picture& a, const Picture& b) {
    if (a.width() != b.width() || a.height() != b.height()) return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.pixelCount(); ++i)
        for (int shift : {0, 8, 16})
            largest = std::max(largest, std::abs(int((a.data()[i] >> shift) & 0xFF) - int((b.data()[i] >> shift) & 0xFF)));
    return largest;
}

// bmpsuite/html/bmpsuite.html shows, before each BMP, the renderings it may
// match (for RLE files with skipped pixels, several). Every BMP of the suite's
// good set must equal one of them exactly. Questionable files may differ by one
// level: the renderings cut channels wider than 8 bits where this reader rounds.
// Not compared: files with an alpha channel, whose renderings composite it
// (the program shows stored colours), and rgb24prof2.bmp, whose colour profile
// swaps red and green (profiles are not applied).
TEST(CorpusSweep, BmpSuiteMatchesItsReferenceRenderings) {
    const std::string html = kCorpus + "/bmpsuite/html/bmpsuite.html";
    if (!std::filesystem::exists(html)) return NoCorpus();
    std::ifstream in(html);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string image = "<img src=\"";
    std::vector<std::string> references;
    int compared = 0;
    for (auto at = page.find(image); at != std::string::npos; at = page.find(image, at + 1)) {
        const std::size_t from = at + image.size();
        const std::string source = page.substr(from, page.find('"', from) - from);
        if (LowerExtension(source) == ".png") {
            references.push_back(source);
            continue;
        }
        if (LowerExtension(source) != ".bmp") continue;
        std::vector<std::string> candidates;
        candidates.swap(references);
        const std::string name = FileNamePart(source);
        if (name.rfind("rgba", 0) == 0 || name == "rgb24prof2.bmp") continue;
        const Opened opened = Open(kCorpus + "/bmpsuite/html/" + source);
        if (!opened.picture || candidates.empty()) continue;
        const int allowed = source.rfind("../g/", 0) == 0 ? 0 : 1;
        int best = 256;
        for (const std::string& reference : candidates)
            best = std::min(best, LargestChannelDifference(ReadPng(ReadFileBytes(kCorpus + "/bmpsuite/html/" + reference)), *opened.picture));
        ++compared;
        EXPECT_LE(best, allowed) << source << " against " << candidates.front() << " and its other renderings";
    }
    EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace kadrix
