// Files that need whole-image coefficient arrays decode to the same pixels
// with the huge-page arrays as with libjpeg's own memory manager.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/jpeg_library.h"
#include "support/jpeg_test_support.h"

namespace kadrix {
namespace {

using namespace kadrix::testing;

// Gradients under a fixed pseudo-random texture, so that every scan carries
// coefficients and block smoothing has edges to work on.
LibjpegInput Textured(int width, int height, int components) {
    LibjpegInput input{.width = width, .height = height, .components = components,
                       .inColorSpace = components == 1 ? JCS_GRAYSCALE : JCS_RGB};
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) {
                noise = noise * 1664525u + 1013904223u;
                input.samples.push_back(std::uint8_t((x * (c + 1) * 3 + y * 2 + int(noise >> 27)) % 256));
            }
    return input;
}

void Progressive(void* c) { jpeg_simple_progression(static_cast<jpeg_compress_struct*>(c)); }

void Sampled(void* c, int h, int v) {
    auto* cinfo = static_cast<jpeg_compress_struct*>(c);
    cinfo->comp_info[0].h_samp_factor = h;
    cinfo->comp_info[0].v_samp_factor = v;
    jpeg_simple_progression(cinfo);
}

// Three sequential scans, one component each: not progressive, yet the whole
// image is buffered.
void ScanPerComponent(void* c) {
    static const jpeg_scan_info scans[] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    auto* cinfo = static_cast<jpeg_compress_struct*>(c);
    cinfo->scan_info = scans;
    cinfo->num_scans = 3;
}

struct BufferedCase {
    const char* name;
    int width, height, components;
    std::function<void(void*)> configure;
    int keptPercent;  // of the file's bytes; a file cut short leaves coefficients unknown and is smoothed
};

// Cases of one size follow each other, whole then cut short, so that arrays
// left over from the file before would show.

TEST(JpegCoefficientMemory, DecodesLikeLibjpegsOwnMemoryManager) {
    const BufferedCase cases[] = {
        {"Progressive420", 203, 131, 3, Progressive, 100},
        {"Progressive420CutAfterAThird", 203, 131, 3, Progressive, 33},
        {"Progressive420CutAfterTwoThirds", 203, 131, 3, Progressive, 66},
        {"Progressive420OddSmall", 13, 9, 3, Progressive, 100},
        {"Progressive444", 97, 75, 3, [](void* c) { Sampled(c, 1, 1); }, 100},
        {"Progressive422CutShort", 97, 75, 3, [](void* c) { Sampled(c, 2, 1); }, 50},
        {"ProgressiveGrey", 150, 101, 1, Progressive, 100},
        {"ProgressiveGreyCutShort", 150, 101, 1, Progressive, 40},
        {"SequentialScanPerComponent", 120, 88, 3, ScanPerComponent, 100},
        {"SequentialScanPerComponentCutShort", 120, 88, 3, ScanPerComponent, 70},
    };
    for (const BufferedCase& c : cases) {
        std::vector<std::uint8_t> file = LibjpegEncode(Textured(c.width, c.height, c.components), c.configure);
        ASSERT_TRUE(ReadJpegHeader(file).progressive) << c.name;  // more than one scan
        file.resize(file.size() * std::size_t(c.keptPercent) / 100);
        Picture ours;
        DecodeJpeg(file, ours);
        const std::optional<Picture> libjpegs = DecodeWithPlainLibjpeg(file);
        ASSERT_TRUE(libjpegs) << c.name;
        EXPECT_TRUE(ours == *libjpegs) << c.name;
    }
}

}  // namespace
}  // namespace kadrix
