#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

// The one walker over a JPEG file's marker segments and the one scanner of its
// entropy-coded data, shared by the metadata reader and the split decode.

namespace kadrix::jpeg {

constexpr std::uint8_t kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA, kDefineRestart = 0xDD;

inline bool IsRestartMarker(std::uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

// SOF0..SOF15 but for DHT, JPG and DAC, which share their range.
inline bool IsFrameMarker(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// One marker segment. Markers that stand alone (SOI, EOI, RSTn, TEM) have an
// empty body; SOS's body is its header, the coded data follows at end.
struct Segment {
    std::uint8_t marker = 0;
    std::size_t at = 0;   // the 0xFF of the marker
    std::size_t end = 0;  // the first byte after the segment
    std::span<const std::uint8_t> body;
};

// The segment whose marker is at `at` or after fill bytes (0xFF) from there;
// nothing when no marker is there or its length runs past the data.
std::optional<Segment> SegmentAt(std::span<const std::uint8_t> data, std::size_t at);

// Scans entropy-coded data from `at`: onRestart(position, n) for each RSTn
// marker in it, stuffed zeros and fill bytes passed over. Gives where the
// first other marker is, or data.size() when the data ends first.
template <typename OnRestart>
std::size_t ScanCodedData(std::span<const std::uint8_t> data, std::size_t at, OnRestart&& onRestart) {
    while (at + 1 < data.size()) {
        // Coded data holds few 0xFF bytes: memchr finds them many bytes at a time.
        const void* found = std::memchr(data.data() + at, 0xFF, data.size() - 1 - at);
        if (found == nullptr) break;
        at = std::size_t(static_cast<const std::uint8_t*>(found) - data.data());
        const std::uint8_t next = data[at + 1];
        if (next == 0x00) {
            at += 2;
        } else if (next == 0xFF) {
            ++at;
        } else if (IsRestartMarker(next)) {
            onRestart(at, next - 0xD0);
            at += 2;
        } else {
            return at;
        }
    }
    return data.size();
}

inline std::size_t CodedDataEnd(std::span<const std::uint8_t> data, std::size_t at) {
    return ScanCodedData(data, at, [](std::size_t, int) {});
}

}  // namespace kadrix::jpeg

namespace kadrix::jpeg {

// Where the segments up to a file's first scan put the frame header's height
// (0 unless a baseline or extended sequential frame) and the scan's coded data.
struct FirstScan {
    std::size_t heightAt = 0;
    std::size_t codedAt = 0;
};
std::optional<FirstScan> FindFirstScan(std::span<const std::uint8_t> data);

}  // namespace kadrix::jpeg
