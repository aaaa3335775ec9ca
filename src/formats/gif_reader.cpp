/*
 * Decodes the first image of a GIF held in memory, pulling bytes through a giflib callback that
 * advances a shared read position. ReadGif opens the file, checks the screen size, moves to the
 * first image descriptor, builds a 256-entry palette and then decodes the rows in stored order.
 * The order matters because giflib reads strictly forwards. Failed giflib calls while opening or
 * decoding end in an ImageFormatError, and the wrapper closes the file during unwinding.
 */
#include "formats/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/translation.h"
#include "formats/image_format_error.h"

namespace kadrix {
namespace {

struct MemorySource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

// giflib's input function: copies what is left, and says so when that is less.
extern "C" int ReadGifFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
    auto* source = static_cast<MemorySource*>(gif->UserData);
    const std::size_t count = std::min(std::size_t(std::max(length, 0)), source->size - source->position);
    // Returning early also keeps memcpy away from the null pointer an empty span may hold.
    if (count == 0) return 0;
    std::memcpy(buffer, source->data + source->position, count);
    source->position += count;
    return int(count);
}

[[noreturn]] void Fail(int gifError) {
    const char* text = GifErrorString(gifError);
    throw ImageFormatError(text != nullptr ? text : "GIF error");
}

// Owns the giflib handle. It keeps a pointer to the source, which must therefore outlive it. A
// failed open throws from the constructor, so the destructor never meets a null handle.
class GifFile {
public:
    explicit GifFile(MemorySource& source) {
        int error = 0;
        gif_ = DGifOpen(&source, ReadGifFromMemory, &error);
        if (gif_ == nullptr) Fail(error);
    }
    ~GifFile() {
        int ignored = 0;
        DGifCloseFile(gif_, &ignored);
    }
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;

    GifFileType* operator->() const { return gif_; }
    GifFileType* get() const { return gif_; }
    void check(int result) const {
        if (result != GIF_OK) Fail(gif_->Error);
    }

private:
    GifFileType* gif_ = nullptr;
};

// Skips extension blocks up to the first image descriptor, which it reads.
void SeekFirstImage(const GifFile& gif) {
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        gif.check(DGifGetRecordType(gif.get(), &type));
        if (type == IMAGE_DESC_RECORD_TYPE) {
            gif.check(DGifGetImageDesc(gif.get()));
            return;
        }
        if (type != EXTENSION_RECORD_TYPE) throw ImageFormatError(Translated("no image in the file"));
        int code = 0;
        GifByteType* block = nullptr;
        // Every sub-block has to be consumed up to the null terminator, or the next record type
        // would be read from the middle of the extension.
        gif.check(DGifGetExtension(gif.get(), &code, &block));
        while (block != nullptr) gif.check(DGifGetExtensionNext(gif.get(), &block));
    }
}

// The frame row stored at position `index` of the data: interlaced frames store
// every 8th row from 0, every 8th from 4, every 4th from 2, then every 2nd from 1.
int StoredRow(int index, int height) {
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        // Rows in this pass, rounded up. With height 10 the passes hold 2, 1, 2 and 5 rows, so
        // index 4 becomes 2, then 1, and lands in the third pass at row 2 + 1 * 4 = 6.
        const int rows = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (index < rows) return kStart[pass] + index * kStep[pass];
        index -= rows;
    }
    return -1;
}

}  // namespace

Picture ReadGif(std::span<const std::uint8_t> bytes) {
    MemorySource source{bytes.data(), bytes.size(), 0};
    const GifFile gif(source);
    const int screenWidth = gif->SWidth, screenHeight = gif->SHeight;
    if (screenWidth <= 0 || screenHeight <= 0) throw ImageFormatError(Translated("empty logical screen"));
    CheckPictureLimit(std::uint64_t(screenWidth), std::uint64_t(screenHeight), Translated("logical screen too large"));

    SeekFirstImage(gif);
    // Filled in by SeekFirstImage, so it must not be read earlier. A frame's own colour table
    // takes precedence over the screen's.
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colors = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    // Indices beyond the colour table, or all of them when there is none, are black.
    Pixel palette[256];
    std::fill(std::begin(palette), std::end(palette), MakePixel(0, 0, 0));
    for (int i = 0; colors != nullptr && i < std::min(colors->ColorCount, 256); ++i) {
        const GifColorType& c = colors->Colors[i];
        palette[i] = MakePixel(c.Red, c.Green, c.Blue);
    }

    const bool fullScreen = frame.Width == screenWidth && frame.Height == screenHeight;
    const int left = fullScreen ? 0 : frame.Left, top = fullScreen ? 0 : frame.Top;
    Picture picture(screenWidth, screenHeight, MakePixel(255, 255, 255));
    picture.format = {true, 8};
    if (frame.Width <= 0 || frame.Height <= 0) return picture;

    std::vector<GifPixelType> line(std::size_t(frame.Width));
    // Frame columns that fall on the screen: at offset 90, a 20-wide frame on a 100-wide screen
    // shows columns 0 to 9.
    const int visibleFrom = std::clamp(-left, 0, frame.Width), visibleTo = std::clamp(screenWidth - left, 0, frame.Width);
    for (int i = 0; i < frame.Height; ++i) {
        // Rows outside the screen are decoded too, since the compressed data can only be read in
        // sequence.
        gif.check(DGifGetLine(gif.get(), line.data(), frame.Width));
        const int y = top + (frame.Interlace ? StoredRow(i, frame.Height) : i);
        if (y < 0 || y >= screenHeight) continue;
        Pixel* row = picture.row(y);
        // The palette has an entry for all 256 byte values, so the index needs no check.
        for (int x = visibleFrom; x < visibleTo; ++x) row[left + x] = palette[line[std::size_t(x)]];
    }
    return picture;
}

}  // namespace kadrix
