#include "formats/heif_reader.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "base/picture_limit.h"
#include "base/translation.h"
#include "base/usable_cores.h"
#include "formats/eight_bit_samples.h"
#include "formats/image_format_error.h"
#include "formats/picture_file.h"

namespace kadrix {

bool NewerLibheifReads(int major, int minor, const std::string& message) {
    // libheif's refusals of files that 1.17 reads: today's phone photos carry
    // more auxiliary images (an HDR gain map among them) than 1.15 follows, and
    // an AVIF image sequence's still image may name an alpha image by a
    // reference 1.15 does not resolve.
    static constexpr const char* kLifted[] = {"Too many auxiliary image references",
                                              "Non-existing alpha image referenced"};
    if (major > 1 || (major == 1 && minor >= 17)) return false;
    return std::any_of(std::begin(kLifted), std::end(kLifted),
                       [&message](const char* lifted) { return message.find(lifted) != std::string::npos; });
}

void ThrowIfLibheifRefusedTheSize(const std::string& message) {
    const std::size_t at = message.find("Image size ");
    if (at == std::string::npos || message.find("exceeds the maximum image size", at) == std::string::npos) return;
    // " x " takes "30080x30016" (libheif 1.17 and newer) as well as "30080 x 30016".
    unsigned long long width = 0, height = 0;
    if (std::sscanf(message.c_str() + at, "Image size %llu x %llu", &width, &height) == 2 &&
        !WithinPictureLimit(width, height))
        throw PictureTooLarge(width, height, message);
}

NewerLibheifNeeded::NewerLibheifNeeded(int major, int minor, const std::string& message)
    : ImageFormatError(message,
                       // TRANSLATORS: {1}.{2} is libheif's version, {3} libheif's own (English) reason.
                       Filled(Translated("This HEIF file needs a newer libheif ({1}.{2} here): {3}"),
                              {std::to_string(major), std::to_string(minor), message})) {}

namespace {

struct FreeContext {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct ReleaseHandle {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ReleaseImage {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
using Context = std::unique_ptr<heif_context, FreeContext>;
using Handle = std::unique_ptr<heif_image_handle, ReleaseHandle>;
using Image = std::unique_ptr<heif_image, ReleaseImage>;

// libheif's message lives in the context, so it is copied before the context goes.
void Check(heif_error error) {
    if (error.code == heif_error_Ok) return;
    const std::string message = error.message != nullptr && *error.message != '\0' ? error.message : "libheif error";
    ThrowIfLibheifRefusedTheSize(message);
    if (NewerLibheifReads(heif_get_version_number_major(), heif_get_version_number_minor(), message))
        throw NewerLibheifNeeded(heif_get_version_number_major(), heif_get_version_number_minor(), message);
    throw ImageFormatError(message);
}

void ThrowIfStopped(const std::atomic<bool>* stop) {
    if (stop != nullptr && stop->load()) throw ReadStopped();
}

// libheif registers its decoders once and keeps them for the life of the
// process; heif_init is counted, and a matching heif_deinit would unregister
// them under a read running on another thread.
void InitialiseLibheifOnce() {
    static const heif_error initialised = heif_init(nullptr);
    Check(initialised);
}

// The largest whole number whose square is at most n.
constexpr std::uint64_t SquareRootFloor(std::uint64_t n) {
    std::uint64_t low = 0, high = std::uint64_t(1) << 32;  // high * high > n for every 64-bit n
    while (high - low > 1) {
        const std::uint64_t middle = low + (high - low) / 2;
        (middle * middle <= n ? low : high) = middle;
    }
    return low;
}

// libheif's own limit: libheif 1.15 holds each side to it, 1.17 and newer the
// area to its square; either refuses an image item whose ispe is larger, and
// a grid or overlay whose own header claims more. The picture limit cannot be
// checked on a grid's or overlay's header before libheif allocates the canvas
// (libheif 1.15 does not compare it with ispe nor shows it), so the side is
// the square root of the picture limit, which keeps every canvas within the
// limit. Never above libheif's default of 32768, so that the library's limit
// is only tightened.
constexpr std::uint64_t kMaxHeifSide = std::min<std::uint64_t>(SquareRootFloor(kMaxPicturePixels), 32768);
static_assert(kMaxHeifSide * kMaxHeifSide <= kMaxPicturePixels);

// The size as the picture shows it and, when the file has one, the coded size
// (ispe), which the decoder allocates before any transformation.
void CheckSizeBeforeDecoding(const heif_image_handle* handle) {
    const int width = heif_image_handle_get_width(handle), height = heif_image_handle_get_height(handle);
    if (width <= 0 || height <= 0) throw ImageFormatError(Translated("no picture size"));
    const int codedWidth = heif_image_handle_get_ispe_width(handle);
    const int codedHeight = heif_image_handle_get_ispe_height(handle);
    CheckPictureLimit(std::uint64_t(width), std::uint64_t(height));
    if (codedWidth > 0 && codedHeight > 0) CheckPictureLimit(std::uint64_t(codedWidth), std::uint64_t(codedHeight));
}

// The alpha plane is an image of its own, decoded beside the colours at the
// size its own header gives.
void CheckAlphaSizeBeforeDecoding(const heif_image_handle* handle) {
    const int count = heif_image_handle_get_number_of_auxiliary_images(handle, LIBHEIF_AUX_IMAGE_FILTER_OMIT_DEPTH);
    if (count <= 0) return;
    std::vector<heif_item_id> ids(std::size_t(count), 0);
    const int listed = heif_image_handle_get_list_of_auxiliary_image_IDs(handle, LIBHEIF_AUX_IMAGE_FILTER_OMIT_DEPTH,
                                                                          ids.data(), count);
    for (int i = 0; i < listed && i < count; ++i) {
        heif_image_handle* raw = nullptr;
        Check(heif_image_handle_get_auxiliary_image_handle(handle, ids[std::size_t(i)], &raw));
        const Handle auxiliary(raw);
        CheckSizeBeforeDecoding(auxiliary.get());
    }
}

void ReadIccProfile(const heif_image_handle* handle, PictureMetadata& metadata) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return;
    const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size == 0) return;
    std::vector<std::uint8_t> profile(size);
    Check(heif_image_handle_get_raw_color_profile(handle, profile.data()));
    metadata.iccProfile = std::move(profile);
}

// One decoded row to pixels: 8-bit samples as they are, deeper ones (16-bit
// little-endian words of `depth` significant bits) rounded to 8 bits, then
// alpha, when there is one, shown over white.
void ConvertRow(const std::uint8_t* src, Pixel* dst, int width, int channels, int depth) {
    if (depth == 8) {
        for (int x = 0; x < width; ++x, src += channels) {
            const std::uint32_t alpha = channels == 4 ? src[3] : 255u;
            dst[x] = OverWhite(alpha << 24 | std::uint32_t(src[0]) << 16 | std::uint32_t(src[1]) << 8 | src[2]);
        }
        return;
    }
    const std::uint32_t maxValue = (1u << depth) - 1;
    const auto sample = [maxValue](const std::uint8_t* p) { return SampleTo8Bits(p[0] | std::uint32_t(p[1]) << 8, maxValue); };
    for (int x = 0; x < width; ++x, src += 2 * channels) {
        const std::uint32_t alpha = channels == 4 ? sample(src + 6) : 255u;
        dst[x] = OverWhite(alpha << 24 | std::uint32_t(sample(src)) << 16 | std::uint32_t(sample(src + 2)) << 8 |
                           sample(src + 4));
    }
}

Picture ToPicture(const heif_image* image, heif_chroma chroma, int channels, bool deep) {
    if (heif_image_get_colorspace(image) != heif_colorspace_RGB || heif_image_get_chroma_format(image) != chroma)
        throw ImageFormatError(Translated("unsupported chroma"));
    const int width = heif_image_get_width(image, heif_channel_interleaved);
    const int height = heif_image_get_height(image, heif_channel_interleaved);
    if (width <= 0 || height <= 0) throw ImageFormatError(Translated("no picture size"));
    CheckPictureLimit(std::uint64_t(width), std::uint64_t(height));
    const int depth = heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved);
    if (deep ? depth <= 8 || depth > 16 : depth != 8) throw ImageFormatError(Translated("unsupported bit depth"));
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    const std::size_t rowBytes = std::size_t(width) * std::size_t(channels) * (deep ? 2 : 1);
    if (plane == nullptr || stride < 0 || std::size_t(stride) < rowBytes)
        throw ImageFormatError(Translated("no pixels"));

    Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        ConvertRow(plane + std::size_t(y) * std::size_t(stride), picture.row(y), width, channels, depth);
    picture.format = {false, 24};
    return picture;
}

}  // namespace

// libheif's limits brought to the picture limit. From libheif 1.19 the limits
// are a struct of the context's: the area is held to the picture limit, and
// one allocation may hold a picture within it at the most bytes a pixel
// libheif gives (16-bit RGBA, 8), where libheif's default of 512 MB refuses
// a decoded 200-megapixel photo. Older libheif has the side limit alone.
void SetLibheifLimits(heif_context* context) {
#if LIBHEIF_NUMERIC_VERSION >= ((1 << 24) | (19 << 16))
    heif_security_limits* limits = heif_context_get_security_limits(context);
    limits->max_image_size_pixels = kMaxPicturePixels;
    if (limits->max_memory_block_size != 0)  // 0 is no limit at all
        limits->max_memory_block_size = std::max<std::uint64_t>(limits->max_memory_block_size, kMaxPicturePixels * 8);
#else
    heif_context_set_maximum_image_size_limit(context, int(kMaxHeifSide));
#endif
}

Picture ReadHeif(std::span<const std::uint8_t> bytes, PictureMetadata& metadata, const std::atomic<bool>* stop,
                 int decodingThreads) {
    ThrowIfStopped(stop);
    InitialiseLibheifOnce();
    const Context context(heif_context_alloc());
    if (!context) throw std::bad_alloc();
    SetLibheifLimits(context.get());
    // A gridded picture's tiles are coded apart, so libheif decodes them side by side.
    if (decodingThreads <= 0) decodingThreads = UsableCores();
    heif_context_set_max_decoding_threads(context.get(), decodingThreads);
    Check(heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr));
    heif_image_handle* rawHandle = nullptr;
    Check(heif_context_get_primary_image_handle(context.get(), &rawHandle));
    const Handle handle(rawHandle);
    if (!handle) throw ImageFormatError(Translated("no primary image"));
    CheckSizeBeforeDecoding(handle.get());
    CheckAlphaSizeBeforeDecoding(handle.get());

    PictureMetadata read;
    ReadIccProfile(handle.get(), read);

    // Samples of more than 8 bits are asked for at their own depth, so that
    // the rounding to 8 bits is ours.
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8;
    const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    ThrowIfStopped(stop);
    heif_image* rawImage = nullptr;
    Check(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, chroma, nullptr));
    const Image image(rawImage);
    if (!image) throw ImageFormatError(Translated("no picture decoded"));
    ThrowIfStopped(stop);

    Picture picture = ToPicture(image.get(), chroma, alpha ? 4 : 3, deep);
    metadata = std::move(read);
    return picture;
}

}  // namespace kadrix
