#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/picture.h"

namespace kadrix {

// Gives back the mapped memory a JpegSizes holds its coefficients in.
struct CoefficientMappingRelease {
    std::size_t bytes = 0;
    void operator()(float* mapping) const;
};

// The size of the file EncodeJpeg writes of a picture, at any quality, without
// encoding it. The picture is converted to YCbCr, subsampled and transformed
// once, with the arithmetic libjpeg uses for it; a quality then only
// quantises the coefficients and counts the Huffman codes libjpeg would write
// for them: the standard tables of a baseline file, or the tables a
// progressive file has made for each of its scans. The one thing not counted
// is the zero byte libjpeg puts after every 0xFF byte of coded data (about one
// in 256), so a count is at most the file's size, and exact but for those.
class JpegSizes {
public:
    // When stop is set and becomes true, the work gives up with ReadStopped.
    explicit JpegSizes(const Picture& picture, const std::atomic<bool>* stop = nullptr);

    // The file's bytes at quality (1 to 100) less the stuffed zero bytes.
    std::size_t countedBytes(int quality, bool progressive) const;

    // A floor under countedBytes at every quality (index 1 to 100, 0 unused),
    // quick to take: what the AC coefficients' magnitudes alone must cost,
    // from histograms of the transformed picture, and the blocks' least cost.
    std::array<std::size_t, 101> floors(bool progressive) const;

private:
    struct Component {
        int blocksWide = 0, blocksHigh = 0;
        int table = 0;                  // 0 luminance, 1 chrominance
        std::size_t blocks() const { return std::size_t(blocksWide) * std::size_t(blocksHigh); }
        // 64 a block in zigzag order, blocks row by row: mapped memory, as
        // zeroing and first touching this much costs more than the transform.
        std::unique_ptr<float, CoefficientMappingRelease> coefficients;
        // Per AC position, how many coefficients have at least each whole
        // magnitude up to kHistogramTop.
        std::vector<std::uint32_t> atLeast;
    };
    static constexpr int kHistogramTop = 4095;
    int width_ = 0, height_ = 0;
    int mcusWide_ = 0, mcusHigh_ = 0;
    std::array<Component, 3> components_;
};

}  // namespace kadrix
