/*
 * Reads the orientation value from raw EXIF bytes through libexif and rearranges a picture's
 * pixels to suit it. The turning is built from two in-place mirrors and two quarter turns, which
 * write into a second picture that then replaces the first. The two public functions share no
 * state: the caller hands the number from one to the other, and 1 stands both for upright and for
 * unreadable.
 */
#include "formats/orientation.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "pixels/rotation.h"

namespace kadrix {
namespace {

struct ExifDataRelease {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

void MirrorLeftToRight(Picture& picture) {
    for (int y = 0; y < picture.height(); ++y) std::reverse(picture.row(y), picture.row(y) + picture.width());
}

void MirrorTopToBottom(Picture& picture) {
    for (int top = 0, bottom = picture.height() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(picture.row(top), picture.row(top) + picture.width(), picture.row(bottom));
}

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> exif) {
    if (exif.size() < 8) return 1;
    // libexif takes the block with the "Exif\0\0" header of a JPEG segment.
    std::vector<unsigned char> block{'E', 'x', 'i', 'f', 0, 0};
    block.insert(block.end(), exif.begin(), exif.end());
    const std::unique_ptr<ExifData, ExifDataRelease> data(exif_data_new());
    if (!data) return 1;
    // Read what is there; adding the entries the standard asks for is no business of a reader.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), block.data(), unsigned(block.size()));
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // The entry's format and size come from the file, so they are checked before exif_get_short
    // reads two bytes.
    if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->data == nullptr ||
        entry->size < 2)
        return 1;
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
    return value >= 1 && value <= 8 ? value : 1;
}

void TurnUpright(Picture& picture, int orientation) {
    // A quarter turn replaces the whole Picture, so these two are saved first and put back after
    // the switch.
    const PixelFormat format = picture.format;
    const auto transparent = picture.transparentColor;
    const auto turned = [&](void (*turn)(const Picture&, Picture&)) {
        Picture result;
        turn(picture, result);
        picture = std::move(result);  // the stored picture is freed as soon as it is turned
    };
    switch (orientation) {
        case 2: MirrorLeftToRight(picture); break;
        case 3:
            MirrorLeftToRight(picture);
            MirrorTopToBottom(picture);
            break;
        case 4: MirrorTopToBottom(picture); break;
        case 5:
            // A pixel at column x, row y goes to column height - 1 - y, row x; the mirror then
            // brings it to column y, row x, which is the main diagonal's mirror image.
            turned(RotateRight);
            MirrorLeftToRight(picture);
            break;
        case 6: turned(RotateRight); break;
        case 7:
            turned(RotateLeft);
            MirrorLeftToRight(picture);
            break;
        case 8: turned(RotateLeft); break;
        default: return;
    }
    picture.format = format;
    picture.transparentColor = transparent;
}

}  // namespace kadrix
