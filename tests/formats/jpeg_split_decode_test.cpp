#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstring>
#include <functional>
#include <string>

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

std::string Decoded(const Bytes& file, bool oneThread, Picture& picture) {
    try {
        DecodeJpeg(file, picture, {.oneThread = oneThread});
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The same pixels, or the same failure, from two decoders as from one.
void ExpectSameAsOneDecoder(const Bytes& file, const std::string& name) {
    Picture one, two;
    const std::string oneFailure = Decoded(file, true, one), twoFailure = Decoded(file, false, two);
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
    const struct {
        const char* name;
        testing::LibjpegInput input;
        std::function<void(void*)> configure;
        bool atRestart;
    } cases[] = {
        {"4:2:0 without restart markers", Input(1283, 1001, 3, JCS_RGB), [](void*) {}, false},
        {"4:2:0, a marker every MCU row", Input(1283, 1001, 3, JCS_RGB), restartRows, true},
        {"4:2:0, a marker every 7 MCUs", Input(1280, 1000, 3, JCS_RGB), restartSeven, true},
        {"4:4:4, a marker every MCU row", Input(1200, 900, 3, JCS_RGB), full, true},
        {"4:2:2, a marker every two MCU rows", Input(1200, 1000, 3, JCS_RGB), horizontal, true},
        {"grey, a marker every MCU row", Input(1300, 1000, 1, JCS_GRAYSCALE), restartRows, true},
        {"CMYK without restart markers", Input(1100, 1000, 4, JCS_CMYK), [](void*) {}, false},
    };
    for (const auto& c : cases) {
        const Bytes file = testing::LibjpegEncode(c.input, c.configure);
        const std::optional<JpegSplit> split = PlanJpegSplit(file);
        ASSERT_TRUE(split) << c.name;
        EXPECT_EQ(split->atRestartMarker, c.atRestart) << c.name;
        EXPECT_GT(split->splitRow, 0) << c.name;
        EXPECT_LT(split->splitRow, c.input.height) << c.name;
        ExpectSameAsOneDecoder(file, c.name);
        // Damaged files come out as one decoder leaves them: cut short above
        // and below the split, and a byte changed in the lower half.
        for (const double keep : {0.3, 0.8}) {
            const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(double(file.size()) * keep));
            ExpectSameAsOneDecoder(cut, std::string(c.name) + ", cut to " + std::to_string(keep));
        }
        Bytes changed = file;
        changed[changed.size() * 3 / 4] ^= 0x5A;
        ExpectSameAsOneDecoder(changed, std::string(c.name) + ", a byte changed");
    }
}

TEST(SplitDecode, LeavesSmallAndProgressiveFilesToOneDecoder) {
    EXPECT_FALSE(PlanJpegSplit(testing::LibjpegEncode(Input(640, 480, 3, JCS_RGB), [](void*) {})));
    EXPECT_FALSE(PlanJpegSplit(testing::LibjpegEncode(
        Input(1600, 1200, 3, JCS_RGB), [](void* c) { jpeg_simple_progression(static_cast<jpeg_compress_struct*>(c)); })));
}

}  // namespace
}  // namespace kadrix
