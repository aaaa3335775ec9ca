/*
 * Steps through the marker segments of a JPEG held in memory and stops at the first one that does
 * not parse, keeping what it has by then. EXIF is copied out as soon as it is met, while profile
 * chunks are held as views into the input and joined only after the walk, once the set can be
 * checked.
 */
#include "formats/jpeg_metadata.h"

#include <cstring>
#include <map>
#include <string_view>

namespace kadrix {
namespace {

constexpr std::uint8_t kStartOfScan = 0xDA, kEndOfImage = 0xD9, kApp1 = 0xE1, kApp2 = 0xE2;

bool Starts(std::span<const std::uint8_t> bytes, std::string_view text) {
    return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

}  // namespace

PictureMetadata ReadJpegMetadata(std::span<const std::uint8_t> data) {
    PictureMetadata metadata;
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return metadata;

    std::map<int, std::span<const std::uint8_t>> chunks;  // ICC chunks by sequence number
    int chunkCount = 0;
    bool chunksBroken = false;
    std::size_t at = 2;
    while (at + 4 <= data.size()) {
        if (data[at] != 0xFF) break;  // not a marker where one must be: nothing more to trust
        const std::uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == kStartOfScan || marker == kEndOfImage) break;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // markers without a length
            at += 2;
            continue;
        }
        // Big-endian, counting its own two bytes but not the marker: 0x00 0x10 is 16, so 14 bytes
        // of payload, and the next marker is 18 bytes on.
        const std::size_t length = std::size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || at + 2 + length > data.size()) break;
        const std::span<const std::uint8_t> payload = data.subspan(at + 4, length - 2);
        // The explicit 6 is needed: a string_view made from the literal alone would end at its
        // first zero byte.
        if (marker == kApp1 && metadata.exif.empty() && Starts(payload, std::string_view("Exif\0\0", 6))) {
            metadata.exif.assign(payload.begin() + 6, payload.end());
        } else if (marker == kApp2 && Starts(payload, std::string_view("ICC_PROFILE\0", 12)) && payload.size() >= 14) {
            const int sequence = payload[12], count = payload[13];
            // A bad chunk spoils the profile but not the walk, so EXIF further on is still found.
            if (sequence < 1 || count < 1 || sequence > count || (chunkCount != 0 && count != chunkCount) ||
                chunks.count(sequence) != 0)
                chunksBroken = true;
            chunkCount = count;
            chunks[sequence] = payload.subspan(14);
        }
        at += 2 + length;
    }

    // With the numbers distinct and within 1 to chunkCount, an equal size means none is missing,
    // and the map yields them in ascending order.
    if (!chunksBroken && chunkCount != 0 && int(chunks.size()) == chunkCount)
        for (const auto& [sequence, chunk] : chunks)
            metadata.iccProfile.insert(metadata.iccProfile.end(), chunk.begin(), chunk.end());
    return metadata;
}

}  // namespace kadrix
