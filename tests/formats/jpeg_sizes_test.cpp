#include "formats/jpeg_sizes.h"

#include <gtest/gtest.h>

#include <string>

#include "base/file_bytes.h"
#include "formats/jpeg_library.h"

namespace kadrix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The zero bytes libjpeg stuffed after 0xFF bytes in the coded data of a file:
// what follows each SOS segment up to the next marker.
std::size_t StuffedBytes(const Bytes& file) {
    std::size_t stuffed = 0, i = 2;
    while (i + 4 <= file.size()) {
        const std::uint8_t marker = file[i + 1];
        if (marker == 0xD9) break;
        const std::size_t length = std::size_t(file[i + 2]) << 8 | file[i + 3];
        i += 2 + length;
        if (marker != 0xDA) continue;
        while (i + 1 < file.size() && !(file[i] == 0xFF && file[i + 1] != 0x00)) {
            if (file[i] == 0xFF) {
                ++stuffed;
                ++i;
            }
            ++i;
        }
    }
    return stuffed;
}

std::uint32_t Next(std::uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

Picture Noise(int width, int height, std::uint32_t seed) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = Next(seed);
            p.set(x, y, MakePixel(std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)));
        }
    return p;
}

Picture Gradient(int width, int height) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.set(x, y, MakePixel(std::uint8_t(x * 255 / std::max(width - 1, 1)), std::uint8_t(y * 255 / std::max(height - 1, 1)),
                                  std::uint8_t((x + y) * 3)));
    return p;
}

Picture Photo() {
    Picture p;
    DecodeJpeg(ReadFileBytes(std::string(KADRIX_TEST_DATA) + "/peacock.default.jpeg"), p);
    return p;
}

// Noise of a few levels in blocks: long runs of zeros between large coefficients.
Picture Sparse(int width, int height) {
    Picture p(width, height, MakePixel(128, 128, 128));
    std::uint32_t seed = 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (Next(seed) % 23 == 0) p.set(x, y, MakePixel(255, std::uint8_t(Next(seed)), 0));
    return p;
}

// The count is exact; the floors are under it, the steady one never falling as the quality rises.
TEST(JpegSizes, CountsEveryByteLibjpegWritesButTheStuffedZeros) {
    const struct {
        const char* name;
        Picture picture;
    } cases[] = {
        {"noise 73 x 19", Noise(73, 19, 12345)},
        {"noise 64 x 48", Noise(64, 48, 99)},
        {"flat 40 x 30", Picture(40, 30, MakePixel(200, 30, 90))},
        {"gradient 161 x 97", Gradient(161, 97)},
        {"sparse 200 x 120", Sparse(200, 120)},
        {"one pixel", Picture(1, 1, MakePixel(9, 250, 3))},
        {"odd 17 x 33", Noise(17, 33, 5)},
        {"photo", Photo()},
    };
    std::size_t stuffedInAll = 0;
    for (const auto& c : cases) {
        const JpegSizes sizes(c.picture);
        for (const bool progressive : {false, true}) {
            std::size_t steadyBelow = 0;
            for (int quality = 1; quality <= 100; ++quality) {
                const Bytes file = EncodeJpeg(c.picture, quality, progressive);
                stuffedInAll += StuffedBytes(file);
                const std::size_t counted = sizes.countedBytes(quality, progressive);
                ASSERT_EQ(counted + StuffedBytes(file), file.size())
                    << c.name << (progressive ? ", progressive" : "") << ", quality " << quality;
                const std::size_t steady = sizes.steadyFloorBytes(quality, progressive);
                EXPECT_GE(steady, steadyBelow) << c.name << (progressive ? ", progressive" : "") << ", quality " << quality;
                EXPECT_LE(steady, sizes.floorBytes(quality, progressive));
                EXPECT_LE(sizes.floorBytes(quality, progressive), sizes.countedBytes(quality, progressive))
                    << c.name << (progressive ? ", progressive" : "") << ", quality " << quality;
                steadyBelow = steady;
                // A count stopped early stops above where it was told to, and only below the whole count.
                const std::size_t stopped = sizes.countedBytes(quality, progressive, counted / 2);
                EXPECT_GT(stopped, counted / 2);
                EXPECT_LE(stopped, counted);
            }
        }
    }
    EXPECT_GT(stuffedInAll, 0u);  // the files above do stuff bytes, so their count is tried too
}

}  // namespace
}  // namespace kadrix
