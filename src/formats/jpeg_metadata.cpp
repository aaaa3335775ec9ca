/*
 * Walks a JPEG's segments up to the first scan, copying out the EXIF block as it is met and
 * keeping the ICC chunks as spans into the caller's data. The profile is joined only after the
 * walk, when it is known whether the set is whole.
 */
#include "formats/jpeg_metadata.h"

#include <cstring>
#include <map>
#include <optional>
#include <string_view>

#include "formats/jpeg_markers.h"

namespace kadrix {
namespace {

constexpr std::uint8_t kApp1 = 0xE1, kApp2 = 0xE2;

bool Starts(std::span<const std::uint8_t> bytes, std::string_view text) {
    return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

}  // namespace

PictureMetadata ReadJpegMetadata(std::span<const std::uint8_t> data) {
    PictureMetadata metadata;
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return metadata;

    // Ordered by key, so the final loop joins the chunks in sequence whatever order the file has
    // them in.
    std::map<int, std::span<const std::uint8_t>> chunks;  // ICC chunks by sequence number
    int chunkCount = 0;
    bool chunksBroken = false;
    for (std::size_t at = 2;;) {
        const std::optional<jpeg::Segment> segment = jpeg::SegmentAt(data, at);
        // Not a marker where one must be: nothing more to trust.
        if (!segment || segment->marker == jpeg::kStartOfScan || segment->marker == jpeg::kEndOfImage) break;
        at = segment->end;
        const std::span<const std::uint8_t> payload = segment->body;
        // The lengths are given because the texts hold zeros: without one, the view would end
        // after "Exif".
        if (segment->marker == kApp1 && metadata.exif.empty() && Starts(payload, std::string_view("Exif\0\0", 6))) {
            metadata.exif.assign(payload.begin() + 6, payload.end());
        } else if (segment->marker == kApp2 && Starts(payload, std::string_view("ICC_PROFILE\0", 12)) &&
                   payload.size() >= 14) {
            const int sequence = payload[12], count = payload[13];
            if (sequence < 1 || count < 1 || sequence > count || (chunkCount != 0 && count != chunkCount) ||
                chunks.count(sequence) != 0)
                chunksBroken = true;
            chunkCount = count;
            chunks[sequence] = payload.subspan(14);
        }
    }

    // With each number in 1..count and none doubled, the size alone shows whether one is missing:
    // chunks 1 and 3 of 3 make 2, so no profile is given.
    if (!chunksBroken && chunkCount != 0 && int(chunks.size()) == chunkCount)
        for (const auto& [sequence, chunk] : chunks)
            metadata.iccProfile.insert(metadata.iccProfile.end(), chunk.begin(), chunk.end());
    return metadata;
}

}  // namespace kadrix
