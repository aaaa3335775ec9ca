#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/picture.h"

namespace kadrix {

// Counts of the symbols one Huffman table codes, and the bits written beside them.
struct JpegSymbolTally {
    std::array<std::uint64_t, 256> symbols{};
    std::uint64_t extraBits = 0;
};

// Gives back the memory a JpegSizes holds its coefficients in: mapped, or
// from new[] when mappedBytes is 0.
struct CoefficientRelease {
    std::size_t mappedBytes = 0;
    std::size_t floats = 0;
    void operator()(float* coefficients) const;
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
    // When stop is set and made true on another thread, the work gives up with EncodeStopped.
    explicit JpegSizes(const Picture& picture, const std::atomic<bool>* stop = nullptr);
    ~JpegSizes();
    JpegSizes(const JpegSizes&) = delete;
    JpegSizes& operator=(const JpegSizes&) = delete;

    // The file's bytes at quality (1 to 100) less the stuffed zero bytes. Once
    // the count is sure to pass stopAbove, it stops with a number above it.
    static constexpr std::size_t kNoStop = std::size_t(-1);
    std::size_t countedBytes(int quality, bool progressive, std::size_t stopAbove = kNoStop) const;

    // Floors under countedBytes, quick to take: what the AC coefficients'
    // magnitudes alone must cost, from histograms of the transformed picture,
    // and each block's least cost. The steady floor never falls as the
    // quality rises (all its parts grow with the coefficients), so it settles
    // every quality above one it rules out; floorBytes is a little higher.
    std::size_t floorBytes(int quality, bool progressive) const;
    std::size_t steadyFloorBytes(int quality, bool progressive) const;

private:
    struct Component {
        int blocksWide = 0, blocksHigh = 0;
        int table = 0;                  // 0 luminance, 1 chrominance
        std::size_t blocks() const { return std::size_t(blocksWide) * std::size_t(blocksHigh); }
        float* coefficients = nullptr;  // 64 a block in zigzag order, blocks row by row
    };
    std::size_t floor(int quality, bool progressive, bool steady) const;
    // The DC codes' counts a table, from each component's quantised DC values
    // row by row, and how many blocks pad the picture to whole MCUs.
    std::pair<std::array<JpegSymbolTally, 2>, std::uint64_t> tallyDc(const std::array<std::vector<std::int16_t>, 3>& dc,
                                                                            bool progressive) const;

    // Histogram bins: one a whole magnitude below 256, then one every 8 up to
    // 2047; larger magnitudes are counted in the last bin.
    static constexpr int kBins = 256 + (2048 - 256) / 8;
    int width_ = 0, height_ = 0;
    int mcusWide_ = 0, mcusHigh_ = 0;
    std::array<Component, 3> components_;
    std::unique_ptr<float, CoefficientRelease> coefficients_;  // the components' coefficients one after another
    // Per quantisation table and AC position, how many coefficients have at
    // least the magnitude each bin starts at.
    std::array<std::vector<std::uint32_t>, 2> atLeast_;
    std::array<std::size_t, 2> tableBlocks_{};
    // Per quantisation table, the magnitudes of the differences between the
    // DC coefficients the coder takes one after another, before quantisation.
    std::array<std::vector<float>, 2> dcDifferences_;
};

}  // namespace kadrix
