#include "formats/webp_reader.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "base/translation.h"
#include "formats/eight_bit_samples.h"
#include "formats/image_format_error.h"
#include "formats/picture_file.h"

namespace kadrix {
namespace {

struct DeleteDemuxer {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};
using Demuxer = std::unique_ptr<WebPDemuxer, DeleteDemuxer>;

// A chunk iterator holds nothing but the release call keeps to the API.
class Chunk {
public:
    Chunk(const WebPDemuxer* demuxer, const char* fourcc) : found_(WebPDemuxGetChunk(demuxer, fourcc, 1, &it_) != 0) {}
    ~Chunk() { WebPDemuxReleaseChunkIterator(&it_); }
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    std::span<const std::uint8_t> bytes() const {
        if (!found_ || it_.chunk.bytes == nullptr) return {};
        return {it_.chunk.bytes, it_.chunk.size};
    }

private:
    WebPChunkIterator it_{};
    bool found_;
};

void ThrowIfStopped(const std::atomic<bool>* stop) {
    if (stop != nullptr && stop->load()) throw ReadStopped();
}

PictureMetadata ReadMetadata(const WebPDemuxer* demuxer) {
    PictureMetadata metadata;
    const std::span<const std::uint8_t> icc = Chunk(demuxer, "ICCP").bytes();
    metadata.iccProfile.assign(icc.begin(), icc.end());
    std::span<const std::uint8_t> exif = Chunk(demuxer, "EXIF").bytes();
    // Some writers keep JPEG's APP1 signature in front of the TIFF header.
    static constexpr std::uint8_t kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};
    if (exif.size() >= sizeof kExifSignature && std::memcmp(exif.data(), kExifSignature, sizeof kExifSignature) == 0)
        exif = exif.subspan(sizeof kExifSignature);
    metadata.exif.assign(exif.begin(), exif.end());
    return metadata;
}

// Pixels 0xAARRGGBB, not premultiplied, shown over white.
void ComposeOverWhite(Picture& picture) {
    Pixel* pixels = picture.data();
    std::transform(pixels, pixels + picture.pixelCount(), pixels, [](Pixel p) { return OverWhite(p); });
}

// libwebp writes each pixel as the bytes B, G, R, A, which on a little-endian
// machine is the word 0xAARRGGBB; on a big-endian one the bytes A, R, G, B are.
constexpr auto kDecodeInto = std::endian::native == std::endian::little ? WebPDecodeBGRAInto : WebPDecodeARGBInto;

// A still picture straight into the Picture's memory.
Picture DecodeStill(std::span<const std::uint8_t> bytes, std::uint32_t canvasWidth, std::uint32_t canvasHeight) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        throw ImageFormatError(Translated("bad WebP header"));
    if (features.width <= 0 || features.height <= 0 || std::uint32_t(features.width) != canvasWidth ||
        std::uint32_t(features.height) != canvasHeight)
        throw ImageFormatError(Translated("image size differs from the canvas"));

    Picture picture(features.width, features.height);
    const std::size_t stride = std::size_t(features.width) * sizeof(Pixel);
    auto* out = reinterpret_cast<std::uint8_t*>(picture.data());
    if (kDecodeInto(bytes.data(), bytes.size(), out, stride * std::size_t(features.height), int(stride)) == nullptr)
        throw ImageFormatError(Translated("WebP decoding failed"));
    if (features.has_alpha) ComposeOverWhite(picture);
    picture.format = {false, 24};
    return picture;
}

// The first frame of an animation as the canvas shows it. The canvas starts
// fully transparent, so blending or not, the frame's own pixels are what it
// shows where the frame lies and nothing shows elsewhere: over white, a white
// canvas with the frame shown over white at its place. libwebp's animation
// decoder would do the same with two canvases of its own, 8 bytes a pixel more
// for a canvas that may be far larger than any frame.
Picture DecodeFirstFrame(const WebPDemuxer* demuxer, std::uint32_t canvasWidth, std::uint32_t canvasHeight) {
    WebPIterator frame{};
    if (WebPDemuxGetFrame(demuxer, 1, &frame) == 0) throw ImageFormatError(Translated("animation without frames"));
    const std::unique_ptr<WebPIterator, decltype(&WebPDemuxReleaseIterator)> release(&frame, WebPDemuxReleaseIterator);
    // The demuxer has checked that the frame lies within the canvas; checked
    // again here, as the pixels are written from it.
    if (frame.width <= 0 || frame.height <= 0 || frame.x_offset < 0 || frame.y_offset < 0 ||
        std::uint64_t(frame.x_offset) + std::uint64_t(frame.width) > canvasWidth ||
        std::uint64_t(frame.y_offset) + std::uint64_t(frame.height) > canvasHeight)
        throw ImageFormatError(Translated("frame outside the canvas"));
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features) != VP8_STATUS_OK ||
        features.width != frame.width || features.height != frame.height)
        throw ImageFormatError(Translated("bad WebP frame"));

    Picture picture(static_cast<int>(canvasWidth), static_cast<int>(canvasHeight), MakePixel(255, 255, 255));
    const std::size_t stride = std::size_t(canvasWidth) * sizeof(Pixel);
    auto* out = reinterpret_cast<std::uint8_t*>(picture.row(frame.y_offset) + frame.x_offset);
    // The frame's last row ends at its own right edge, not the canvas's.
    const std::size_t outBytes = stride * std::size_t(frame.height - 1) + std::size_t(frame.width) * sizeof(Pixel);
    if (kDecodeInto(frame.fragment.bytes, frame.fragment.size, out, outBytes, int(stride)) == nullptr)
        throw ImageFormatError(Translated("WebP decoding failed"));
    for (int y = frame.y_offset; y < frame.y_offset + frame.height; ++y) {
        Pixel* row = picture.row(y) + frame.x_offset;
        std::transform(row, row + frame.width, row, [](Pixel p) { return OverWhite(p); });
    }
    picture.format = {false, 24};
    return picture;
}

}  // namespace

Picture ReadWebp(std::span<const std::uint8_t> bytes, PictureMetadata& metadata, const std::atomic<bool>* stop) {
    ThrowIfStopped(stop);
    const WebPData data{bytes.data(), bytes.size()};
    const Demuxer demuxer(WebPDemux(&data));
    if (!demuxer) throw ImageFormatError(Translated("not a whole WebP file"));
    const std::uint32_t width = WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_WIDTH);
    const std::uint32_t height = WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_HEIGHT);
    if (width == 0 || height == 0) throw ImageFormatError(Translated("no picture size"));
    CheckPictureLimit(width, height);
    PictureMetadata read = ReadMetadata(demuxer.get());
    const bool animated = (WebPDemuxGetI(demuxer.get(), WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;

    ThrowIfStopped(stop);
    Picture picture = animated ? DecodeFirstFrame(demuxer.get(), width, height) : DecodeStill(bytes, width, height);
    ThrowIfStopped(stop);
    metadata = std::move(read);
    return picture;
}

}  // namespace kadrix
