/*
 * Steps through a JPEG file's segments: SegmentAt parses one and gives its end, which
 * FindFirstScan feeds back in as the next position until it meets the start of scan.
 */
#include "formats/jpeg_markers.h"

namespace kadrix::jpeg {

std::optional<Segment> SegmentAt(std::span<const std::uint8_t> data, std::size_t at) {
    if (at >= data.size() || data[at] != 0xFF) return std::nullopt;
    while (at + 1 < data.size() && data[at + 1] == 0xFF) ++at;
    if (at + 2 > data.size()) return std::nullopt;
    Segment segment;
    segment.marker = data[at + 1];
    segment.at = at;
    const std::uint8_t m = segment.marker;
    if (m == kStartOfImage || m == kEndOfImage || IsRestartMarker(m) || m == 0x01) {
        segment.end = at + 2;
        return segment;
    }
    if (at + 4 > data.size()) return std::nullopt;
    const std::size_t length = std::size_t(data[at + 2]) << 8 | data[at + 3];
    // The length counts its own two bytes but not the marker: 00 11 is 17, so the body has 15
    // bytes and the segment ends 19 after at. Below 2, the subtraction for the body would wrap.
    if (length < 2 || at + 2 + length > data.size()) return std::nullopt;
    segment.body = data.subspan(at + 4, length - 2);
    segment.end = at + 2 + length;
    return segment;
}

}  // namespace kadrix::jpeg

namespace kadrix::jpeg {

std::optional<FirstScan> FindFirstScan(std::span<const std::uint8_t> data) {
    FirstScan scan;
    for (std::size_t at = 2;;) {
        const std::optional<Segment> segment = SegmentAt(data, at);
        if (!segment || segment->marker == kEndOfImage) return std::nullopt;
        // The body starts 4 bytes after the marker's 0xFF with one byte of sample precision, so
        // the height follows at 5.
        if ((segment->marker == 0xC0 || segment->marker == 0xC1) && segment->body.size() >= 5)
            scan.heightAt = segment->at + 5;
        if (segment->marker == kStartOfScan) {
            scan.codedAt = segment->end;
            return scan;
        }
        at = segment->end;
    }
}

}  // namespace kadrix::jpeg
