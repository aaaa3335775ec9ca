#include "formats/eight_bit_samples.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kadrix {
namespace {

struct SampleCase {
    std::uint32_t value, maxValue;
    std::uint8_t expected;
};

TEST(SampleTo8Bits, RoundsHalfUp) {
    const SampleCase cases[] = {
        {0, 1023, 0},
        {2, 1023, 0},        // 2 * 255 / 1023 = 0.499
        {3, 1023, 1},        // 0.748
        {514, 1023, 128},    // 128.13
        {512, 1023, 128},    // 127.62
        {1021, 1023, 255},   // 254.50 (254.501...)
        {1020, 1023, 254},   // 254.25
        {1023, 1023, 255},
        {2000, 1023, 255},   // beyond the range counts as its top
        {2048, 4095, 128},   // 12 bits: 127.53
        {129, 65535, 1},     // 16 bits: 0.502
        {128, 65535, 0},     // 0.498
        {255, 255, 255},     // 8 bits stay as they are
        {77, 255, 77},
    };
    for (const SampleCase& c : cases)
        EXPECT_EQ(SampleTo8Bits(c.value, c.maxValue), c.expected) << c.value << " of " << c.maxValue;
    for (std::uint32_t v = 0; v < 256; ++v) EXPECT_EQ(SampleTo8Bits(v, 255), v);
}

struct OverWhiteCase {
    std::uint8_t c, a, expected;
};

TEST(OverWhite, RoundsTheMixToNearest) {
    const OverWhiteCase cases[] = {
        {200, 255, 200},  // opaque: the colour
        {0, 0, 255},      // transparent: white
        {123, 0, 255},
        {0, 128, 127},    // (0 + 32385 + 127) / 255 = 127.5 -> 127 (the mix is 127 exactly)
        {128, 64, 223},   // (8192 + 48705 + 127) / 255 = 223.6 -> 223 (the mix is 223.1)
        {0, 1, 254},      // (0 + 64770 + 127) / 255 = 254.5 -> 254 (the mix is 254 exactly)
        {255, 1, 255},    // (255 + 64770 + 127) / 255 = 255.5 -> 255
        {100, 200, 133},  // (20000 + 14025 + 127) / 255 = 133.9 -> 133 (the mix is 133.4)
    };
    for (const OverWhiteCase& c : cases) EXPECT_EQ(OverWhite(c.c, c.a), c.expected) << int(c.c) << " at " << int(c.a);
    EXPECT_EQ(OverWhite(0x80004080u), MakePixel(127, 159, 191));  // at 128: 0 -> 127; 64 -> 159 (mix 159.1); 128 -> 191 (mix 191.2)
    EXPECT_EQ(OverWhite(0xFF123456u), 0xFF123456u);
}

}  // namespace
}  // namespace kadrix
