#include "formats/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <vector>

#include "base/error.h"
#include "base/picture_limit.h"
#include "base/translation.h"

namespace kadrix {
namespace {

[[noreturn]] void Invalid() { throw UserError(Translated("Bitmap image is not valid")); }

// Little-endian fields of the file; any read past its end makes the file invalid.
class FileView {
public:
    explicit FileView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    void need(std::uint64_t at, std::uint64_t count) const {
        if (at > bytes_.size() || count > bytes_.size() - at) Invalid();
    }
    const std::uint8_t* at(std::uint64_t offset, std::uint64_t count) const {
        need(offset, count);
        return bytes_.data() + offset;
    }
    std::uint16_t u16(std::uint64_t offset) const {
        const std::uint8_t* p = at(offset, 2);
        return std::uint16_t(p[0] | p[1] << 8);
    }
    std::uint32_t u32(std::uint64_t offset) const {
        const std::uint8_t* p = at(offset, 4);
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
    std::int32_t i32(std::uint64_t offset) const { return std::int32_t(u32(offset)); }

private:
    std::span<const std::uint8_t> bytes_;
};

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

bool IsRunLength(std::uint32_t compression) { return compression == kRle8 || compression == kRle4; }

constexpr std::size_t kFileHeaderSize = 14;

// One colour channel of a 16- or 32-bit pixel, scaled so that the mask's
// largest value becomes 255.
class Channel {
public:
    explicit Channel(std::uint32_t mask) : shift_(mask == 0 ? 0 : std::countr_zero(mask)), mask_(mask) {
        max_ = mask == 0 ? 0 : mask >> shift_;
    }
    std::uint8_t operator()(std::uint32_t pixel) const {
        if (max_ == 0) return 0;
        const std::uint64_t value = (pixel & mask_) >> shift_;
        return std::uint8_t((value * 255 + max_ / 2) / max_);
    }

private:
    int shift_;
    std::uint32_t mask_;
    std::uint64_t max_ = 0;
};

// The fields of the file header and the info header as stored, read but not
// yet checked. Sizes are wide enough for any stored value.
struct Headers {
    std::uint64_t pixelsAt = 0;
    std::uint32_t infoSize = 0;  // the info header's own size, which names its kind
    std::int64_t width = 0, height = 0;
    std::uint32_t planes = 0, bitsPerPixel = 0, compression = kRgb, colorsUsed = 0;
    std::array<std::uint32_t, 3> masks{};  // when the compression field says bit fields
};

// What validation makes of the headers, and the colour table read after it.
struct Layout {
    std::int64_t width = 0, height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = kRgb;
    std::array<std::uint32_t, 3> masks{};
    std::uint64_t pixelsAt = 0;
    std::uint64_t paletteAt = 0, paletteEntrySize = 4, paletteDeclared = 0;
    std::vector<Pixel> palette;
};

// Uncompressed rows are stored at four-byte strides.
std::uint64_t Stride(const Layout& layout) {
    return (std::uint64_t(layout.width) * std::uint64_t(layout.bitsPerPixel) + 31) / 32 * 4;
}

// The bytes of all uncompressed rows, the last one without its padding.
std::uint64_t UncompressedBytes(const Layout& layout) {
    const std::uint64_t lastRowBytes = (std::uint64_t(layout.width) * std::uint64_t(layout.bitsPerPixel) + 7) / 8;
    return Stride(layout) * std::uint64_t(layout.height - 1) + lastRowBytes;
}

// Reads the fields of the two headers. The whole info header must be in the
// file, and of a size this reader knows how to lay out; every field is then
// read inside it, except the 40-byte header's bit-field masks that follow it.
Headers Parse(const FileView& file) {
    if (file.at(0, 2)[0] != 'B' || file.at(0, 2)[1] != 'M') Invalid();
    Headers headers;
    headers.pixelsAt = file.u32(10);
    headers.infoSize = file.u32(kFileHeaderSize);
    file.need(kFileHeaderSize, headers.infoSize);
    const std::uint64_t h = kFileHeaderSize;
    switch (headers.infoSize) {
        case 12:  // OS/2 1.x: 16-bit sizes, no compression field
            headers.width = file.u16(h + 4);
            headers.height = file.u16(h + 6);
            headers.planes = file.u16(h + 8);
            headers.bitsPerPixel = file.u16(h + 10);
            return headers;
        case 40:
        case 52:
        case 56:
        case 64:
        case 108:
        case 124:
            headers.width = file.i32(h + 4);
            headers.height = file.i32(h + 8);
            headers.planes = file.u16(h + 12);
            headers.bitsPerPixel = file.u16(h + 14);
            headers.compression = file.u32(h + 16);
            headers.colorsUsed = file.u32(h + 32);
            if (headers.compression == kBitFields)
                for (int i = 0; i < 3; ++i) headers.masks[i] = file.u32(h + 40 + 4 * std::uint64_t(i));
            return headers;
        default:
            Invalid();
    }
}

// Checks every field against what this reader decodes, the picture limit and
// the file's size, so that nothing is allocated for a picture the file cannot
// describe. Works out where the palette and the pixels are.
Layout Validate(const Headers& headers, std::uint64_t fileSize) {
    // OS/2 2.x numbers its Huffman and RLE24 compressions 3 and 4; neither is supported.
    if (headers.infoSize == 64 && headers.compression > kRle4) Invalid();
    if (headers.planes != 1 || headers.width <= 0 || headers.height == 0) Invalid();
    Layout layout;
    layout.width = headers.width;
    layout.topDown = headers.height < 0;
    layout.height = std::abs(headers.height);
    if (!WithinPictureLimit(std::uint64_t(layout.width), std::uint64_t(layout.height))) Invalid();

    const std::uint32_t bpp = headers.bitsPerPixel;
    switch (headers.compression) {
        case kRgb:
            if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) Invalid();
            break;
        case kRle8:
            if (bpp != 8) Invalid();
            break;
        case kRle4:
            if (bpp != 4) Invalid();
            break;
        case kBitFields:
            if (bpp != 16 && bpp != 32) Invalid();
            break;
        default:
            Invalid();
    }
    layout.bitsPerPixel = int(bpp);
    layout.compression = headers.compression;

    // The 40-byte header keeps its bit-field masks after itself; larger ones hold them inside.
    layout.paletteAt = kFileHeaderSize + std::uint64_t(headers.infoSize);
    if (layout.compression == kBitFields) {
        if (headers.infoSize == 40) layout.paletteAt += 12;
        layout.masks = headers.masks;
    } else if (bpp == 16) {
        layout.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (bpp == 32) {
        layout.masks = {0xFF0000, 0xFF00, 0xFF};
    }
    // The palette: as many entries as the header declares (OS/2 1.x declares
    // none) and the bit depth can address.
    layout.paletteEntrySize = headers.infoSize == 12 ? 3 : 4;
    if (bpp <= 8) {
        const std::uint64_t addressable = std::uint64_t(1) << bpp;
        layout.paletteDeclared =
            headers.colorsUsed == 0 ? addressable : std::min<std::uint64_t>(headers.colorsUsed, addressable);
    }
    // Some writers get the pixel offset wrong: into the headers, or leaving no
    // room for a palette the picture needs. The pixels then follow the palette.
    layout.pixelsAt = headers.pixelsAt;
    if (layout.pixelsAt < layout.paletteAt ||
        (layout.paletteDeclared > 0 && layout.pixelsAt < layout.paletteAt + layout.paletteEntrySize))
        layout.pixelsAt = layout.paletteAt + layout.paletteDeclared * layout.paletteEntrySize;
    if (layout.pixelsAt > fileSize) Invalid();

    // Uncompressed rows must all be in the file. Runs can cover any picture in
    // a few bytes, so for them only the pixel limit bounds the picture.
    if (!IsRunLength(layout.compression) && UncompressedBytes(layout) > fileSize - layout.pixelsAt) Invalid();
    return layout;
}

// The colour table: the declared entries that fit before the pixels, which
// for a picture of 8 bits or fewer is always at least one.
std::vector<Pixel> ReadPalette(const FileView& file, const Layout& layout) {
    std::vector<Pixel> palette;
    if (layout.bitsPerPixel > 8) return palette;
    const std::uint64_t room = (layout.pixelsAt - layout.paletteAt) / layout.paletteEntrySize;
    const std::uint64_t count = std::min(layout.paletteDeclared, room);
    const std::uint8_t* entries = file.at(layout.paletteAt, count * layout.paletteEntrySize);
    palette.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* e = entries + i * layout.paletteEntrySize;
        palette.push_back(MakePixel(e[2], e[1], e[0]));
    }
    return palette;
}

// The picture's row for the file's row y (counted as stored).
Pixel* PictureRow(Picture& picture, const Layout& layout, std::int64_t fileRow) {
    return picture.row(int(layout.topDown ? fileRow : layout.height - 1 - fileRow));
}

Pixel PaletteColor(const Layout& layout, unsigned index) {
    if (index >= layout.palette.size()) Invalid();
    return layout.palette[index];
}

void DecodeRow(const Layout& layout, const std::uint8_t* src, Pixel* dst) {
    const std::size_t width = std::size_t(layout.width);
    switch (layout.bitsPerPixel) {
        case 1:
            for (std::size_t x = 0; x < width; ++x) dst[x] = PaletteColor(layout, (src[x / 8] >> (7 - x % 8)) & 1u);
            return;
        case 4:
            for (std::size_t x = 0; x < width; ++x) dst[x] = PaletteColor(layout, (src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15u);
            return;
        case 8:
            for (std::size_t x = 0; x < width; ++x) dst[x] = PaletteColor(layout, src[x]);
            return;
        case 24:
            for (std::size_t x = 0; x < width; ++x) dst[x] = MakePixel(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            return;
        default:
            break;
    }
    const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]);
    const std::size_t bytesPerPixel = std::size_t(layout.bitsPerPixel) / 8;
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint8_t* p = src + x * bytesPerPixel;
        std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
        if (bytesPerPixel == 4) v |= std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
        dst[x] = MakePixel(red(v), green(v), blue(v));
    }
}

void DecodeUncompressed(const FileView& file, const Layout& layout, Picture& picture) {
    const std::uint8_t* rows = file.at(layout.pixelsAt, UncompressedBytes(layout));
    const std::uint64_t stride = Stride(layout);
    for (std::int64_t y = 0; y < layout.height; ++y)
        DecodeRow(layout, rows + std::uint64_t(y) * stride, PictureRow(picture, layout, y));
}

// RLE8 and RLE4: runs of one index (two alternating ones for RLE4), absolute
// runs padded to whole 16-bit words, and the escapes end of line, end of bitmap
// and delta. Pixels the data skips keep palette entry 0. A run or delta that
// leaves the picture, or data that ends before the bitmap does, is invalid.
void DecodeRunLength(const FileView& file, const Layout& layout, Picture& picture) {
    const bool rle4 = layout.compression == kRle4;
    const std::int64_t width = layout.width, height = layout.height;
    picture.fill(layout.palette[0]);
    std::int64_t x = 0, y = 0;
    std::uint64_t pos = layout.pixelsAt;
    auto put = [&](std::int64_t count, auto indexOf) {
        if (y >= height || count > width - x) Invalid();
        Pixel* row = PictureRow(picture, layout, y);
        for (std::int64_t i = 0; i < count; ++i) row[x + i] = PaletteColor(layout, indexOf(i));
        x += count;
    };
    for (;;) {
        const std::uint8_t* code = file.at(pos, 2);
        pos += 2;
        const unsigned count = code[0], value = code[1];
        if (count > 0) {
            put(count, [&](std::int64_t i) { return rle4 ? (i % 2 == 0 ? value >> 4 : value & 15) : value; });
        } else if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return;
        } else if (value == 2) {  // delta: move right and up
            const std::uint8_t* d = file.at(pos, 2);
            pos += 2;
            x += d[0];
            y += d[1];
            if (x > width || y > height) Invalid();
        } else {  // absolute run of `value` pixels
            const std::uint64_t bytes = rle4 ? (value + 1) / 2 : value;
            const std::uint8_t* run = file.at(pos, bytes);
            pos += bytes + bytes % 2;
            put(value, [&](std::int64_t i) { return rle4 ? (run[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 15u : run[i]; });
        }
    }
}

}  // namespace

Picture ReadBmp(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return Picture();
    const FileView file(bytes);
    Layout layout = Validate(Parse(file), file.size());
    layout.palette = ReadPalette(file, layout);
    Picture picture(int(layout.width), int(layout.height));
    if (IsRunLength(layout.compression))
        DecodeRunLength(file, layout, picture);
    else
        DecodeUncompressed(file, layout, picture);
    picture.format = {layout.bitsPerPixel <= 8, layout.bitsPerPixel};
    return picture;
}

}  // namespace kadrix
