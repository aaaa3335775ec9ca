#include "formats/png_reader.h"

#include <png.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/picture_limit.h"
#include "base/translation.h"
#include "formats/image_format_error.h"
#include "formats/png_allocations.h"

namespace kadrix {
namespace {

// What libpng calls back into; every field is plain data, so that a longjmp
// out of libpng skips no destructor.
struct Session {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
    char message[128];
    bool wantMetadata;

    png_uint_32 width, height;
    int bitDepth, colorType, interlace;
    std::size_t rowBytes;  // after the transformations
    int channels;

    Pixel palette[256];
    int paletteSize;
    bool hasTransparent;
    Pixel transparent;

    // Filled in before the pixels are read: one raw row, or for an interlaced
    // image the whole raw image, whose Adam7 passes fill every row several times.
    std::uint8_t* raw;
    png_bytep* rows;
    Pixel* pixels;
};

extern "C" void ReadPngFromMemory(png_structp png, png_bytep out, std::size_t length) {
    auto* session = static_cast<Session*>(png_get_io_ptr(png));
    if (length > session->size - session->position) png_error(png, "file ends early");
    if (length == 0) return;
    std::memcpy(out, session->data + session->position, length);
    session->position += length;
}

extern "C" void KeepPngErrorAndJump(png_structp png, png_const_charp message) {
    auto* session = static_cast<Session*>(png_get_error_ptr(png));
    std::snprintf(session->message, sizeof session->message, "%s", message);
    png_longjmp(png, 1);
}

extern "C" void IgnorePngWarning(png_structp, png_const_charp) {}

// The counting allocator: each block keeps its size in front of it, where the
// alignment malloc guarantees leaves room.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

extern "C" png_voidp CountingMalloc(png_structp png, png_alloc_size_t size) {
    auto* counts = static_cast<PngAllocations*>(png_get_mem_ptr(png));
    if (size > SIZE_MAX - kBlockHeader) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kBlockHeader + size));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    counts->current += size;
    counts->total += size;
    counts->peak = std::max(counts->peak, counts->current);
    return block + kBlockHeader;
}

extern "C" void CountingFree(png_structp png, png_voidp memory) {
    if (memory == nullptr) return;
    unsigned char* block = static_cast<unsigned char*>(memory) - kBlockHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    static_cast<PngAllocations*>(png_get_mem_ptr(png))->current -= size;
    std::free(block);
}

// libpng's own limits, set here rather than left to how the library was built.
// A side may be as long as the picture limit allows, but no longer than the
// million pixels libpng takes by default: libpng allocates rows before the
// picture limit is checked, and they stay at a few megabytes.
constexpr png_uint_32 kMaxSide = png_uint_32(std::min<std::uint64_t>(kMaxPicturePixels, 1000000));
// At most 4 MB for what libpng keeps of one chunk other than the image data:
// a longer unknown chunk it was asked to keep is passed over. The reader keeps
// no such chunk (ReadHeader skips them all), so this only backs that up.
constexpr png_alloc_size_t kMaxChunkBytes = 4 << 20;

// Runs one step of libpng work with its errors jumping back here; false when
// libpng reported an error. The steps hold nothing that needs destruction.
bool RunPngStep(png_structp png, void (*step)(png_structp, png_infop, Session*), png_infop info, Session* session) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    step(png, info, session);
    return true;
}

// Grey samples of 1, 2 and 4 bits are spread over 0..255 (1 bit: 0 and 255).
unsigned GreyScale(int bitDepth) { return bitDepth < 8 ? 255u / ((1u << bitDepth) - 1) : 1u; }

void ReadTransparency(png_structp png, png_infop info, Session* s) {
    png_bytep alpha = nullptr;
    int count = 0;
    png_color_16p color = nullptr;
    if (png_get_tRNS(png, info, &alpha, &count, &color) == 0) return;
    // 16-bit values keep their high byte, as the samples do.
    const auto sample = [s](png_uint_16 v) { return s->bitDepth == 16 ? unsigned(v >> 8) : unsigned(v); };
    const unsigned maxSample = s->bitDepth >= 8 ? 255u : (1u << s->bitDepth) - 1;
    if (s->colorType == PNG_COLOR_TYPE_GRAY && color != nullptr) {
        const unsigned grey = sample(color->gray);
        if (grey > maxSample) return;  // names no grey the picture can hold
        const auto g = std::uint8_t(grey * GreyScale(s->bitDepth));
        s->hasTransparent = true, s->transparent = MakePixel(g, g, g);
    } else if (s->colorType == PNG_COLOR_TYPE_RGB && color != nullptr) {
        s->hasTransparent = true;
        s->transparent = MakePixel(std::uint8_t(sample(color->red)), std::uint8_t(sample(color->green)),
                                   std::uint8_t(sample(color->blue)));
    } else if (s->colorType == PNG_COLOR_TYPE_PALETTE && alpha != nullptr) {
        // Exactly one fully transparent entry, every other entry opaque.
        int transparentEntry = -1;
        for (int i = 0; i < count; ++i) {
            if (alpha[i] == 255) continue;
            if (alpha[i] != 0 || transparentEntry >= 0) return;
            transparentEntry = i;
        }
        if (transparentEntry < 0 || transparentEntry >= s->paletteSize) return;
        s->hasTransparent = true, s->transparent = s->palette[transparentEntry];
    }
}

void ReadHeader(png_structp png, png_infop info, Session* s) {
    png_set_read_fn(png, s, ReadPngFromMemory);
    // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND is skipped unread: the
    // reader has no use for them, and libpng would otherwise allocate what
    // their length fields claim, up to 2 GB for a text chunk in a file of a few
    // hundred bytes.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // Read when asked for: the colour profile and the orientation.
    static constexpr png_byte kMetadataChunks[] = "iCCP\0eXIf";
    if (s->wantMetadata) png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kMetadataChunks, 2);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    png_get_IHDR(png, info, &s->width, &s->height, &s->bitDepth, &s->colorType, &s->interlace, nullptr, nullptr);
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) != 0) {
        s->paletteSize = std::clamp(count, 0, 256);
        for (int i = 0; i < s->paletteSize; ++i)
            s->palette[i] = MakePixel(palette[i].red, palette[i].green, palette[i].blue);
    }
    ReadTransparency(png, info, s);
    // Samples are unpacked to one byte each and cut to 8 bits; nothing else is changed.
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    s->rowBytes = png_get_rowbytes(png, info);
    s->channels = png_get_channels(png, info);
}

void ConvertRow(const Session& s, const std::uint8_t* src, Pixel* dst) {
    const std::size_t width = s.width, step = std::size_t(s.channels);
    switch (s.colorType) {
        case PNG_COLOR_TYPE_PALETTE:
            // An index beyond the palette (libpng only warns) shows black.
            for (std::size_t x = 0; x < width; ++x)
                dst[x] = src[x] < s.paletteSize ? s.palette[src[x]] : MakePixel(0, 0, 0);
            return;
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
            const unsigned scale = GreyScale(s.bitDepth);
            for (std::size_t x = 0; x < width; ++x) {
                const auto g = std::uint8_t(src[x * step] * scale);
                dst[x] = MakePixel(g, g, g);
            }
            return;
        }
        default:  // RGB and RGB with alpha
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint8_t* p = src + x * step;
                dst[x] = MakePixel(p[0], p[1], p[2]);
            }
    }
}

void ReadPixels(png_structp png, png_infop info, Session* s) {
    const bool interlaced = s->interlace != PNG_INTERLACE_NONE;
    if (interlaced) png_read_image(png, s->rows);
    for (png_uint_32 y = 0; y < s->height; ++y) {
        if (!interlaced) png_read_row(png, s->raw, nullptr);
        ConvertRow(*s, interlaced ? s->rows[y] : s->raw, s->pixels + std::size_t(y) * s->width);
    }
    png_read_end(png, info);
}

// The bytes of all IDAT chunks present, however the file ends.
std::uint64_t ImageDataBytes(std::span<const std::uint8_t> bytes) {
    std::uint64_t total = 0;
    for (std::uint64_t at = 8; at + 8 <= bytes.size();) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint64_t length = std::uint64_t(chunk[0]) << 24 | std::uint64_t(chunk[1]) << 16 |
                                     std::uint64_t(chunk[2]) << 8 | chunk[3];
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0) total += std::min(length, bytes.size() - (at + 8));
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
        at += 12 + length;
    }
    return total;
}

// Deflate turns one byte into at most 1032 (a 258-byte match in two bits), so
// image data shorter than the pixels' bytes / 1032 cannot hold the picture.
bool DataCanHoldPixels(std::span<const std::uint8_t> bytes, const Session& s) {
    static constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
    const std::uint64_t bitsPerPixel = std::uint64_t(kChannels[std::clamp(s.colorType, 0, 6)] * s.bitDepth);
    const std::uint64_t pixelBytes = std::uint64_t(s.height) * ((std::uint64_t(s.width) * bitsPerPixel + 7) / 8);
    return (ImageDataBytes(bytes) + 1) * 1032 >= pixelBytes;
}

// The libpng objects of one read; with `allocations`, libpng allocates through
// the counting allocator.
class PngRead {
public:
    PngRead(Session& session, PngAllocations* allocations) {
        png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &session, KeepPngErrorAndJump, IgnorePngWarning,
                                        allocations, allocations != nullptr ? CountingMalloc : nullptr,
                                        allocations != nullptr ? CountingFree : nullptr);
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
        if (info_ == nullptr) {
            png_destroy_read_struct(&png_, nullptr, nullptr);
            throw ImageFormatError(Translated("out of memory"));
        }
    }
    ~PngRead() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngRead(const PngRead&) = delete;
    PngRead& operator=(const PngRead&) = delete;

    void run(void (*step)(png_structp, png_infop, Session*), Session& session) {
        if (!RunPngStep(png_, step, info_, &session)) throw ImageFormatError(session.message);
    }

    // The iCCP profile, decompressed by libpng, and the eXIf block, once the
    // file has been read to its end (eXIf may follow the image data).
    void takeMetadata(PictureMetadata& metadata) const {
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 profileBytes = 0;
        if (png_get_iCCP(png_, info_, &name, &compression, &profile, &profileBytes) != 0 && profile != nullptr)
            metadata.iccProfile.assign(profile, profile + profileBytes);
        png_uint_32 exifBytes = 0;
        png_bytep exif = nullptr;
        if (png_get_eXIf_1(png_, info_, &exifBytes, &exif) != 0 && exif != nullptr)
            metadata.exif.assign(exif, exif + exifBytes);
    }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

Picture Read(std::span<const std::uint8_t> bytes, PngAllocations* allocations, PictureMetadata* metadata) {
    Session session{};
    session.data = bytes.data();
    session.size = bytes.size();
    session.wantMetadata = metadata != nullptr;
    PngRead read(session, allocations);
    read.run(ReadHeader, session);
    CheckPictureLimit(session.width, session.height);
    if (!DataCanHoldPixels(bytes, session)) throw ImageFormatError(Translated("image data too short for the picture"));

    const bool interlaced = session.interlace != PNG_INTERLACE_NONE;
    Picture picture(int(session.width), int(session.height));
    std::vector<std::uint8_t> raw(session.rowBytes * (interlaced ? session.height : 1));
    std::vector<png_bytep> rows(interlaced ? session.height : 0);
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = raw.data() + y * session.rowBytes;
    session.raw = raw.data();
    session.rows = rows.data();
    session.pixels = picture.data();
    read.run(ReadPixels, session);
    if (metadata != nullptr) {
        read.takeMetadata(*metadata);
        metadata->greySamples = (session.colorType & PNG_COLOR_MASK_COLOR) == 0;
    }

    const bool colour = (session.colorType & PNG_COLOR_MASK_COLOR) != 0 && session.colorType != PNG_COLOR_TYPE_PALETTE;
    picture.format = {!colour, colour ? 24 : std::min(session.bitDepth, 8)};
    if (session.hasTransparent) picture.transparentColor = session.transparent;
    return picture;
}

}  // namespace

Picture ReadPng(std::span<const std::uint8_t> bytes) { return Read(bytes, nullptr, nullptr); }

Picture ReadPng(std::span<const std::uint8_t> bytes, PictureMetadata& metadata) {
    return Read(bytes, nullptr, &metadata);
}

Picture ReadPng(std::span<const std::uint8_t> bytes, PngAllocations& allocations) {
    return Read(bytes, &allocations, nullptr);
}

}  // namespace kadrix
