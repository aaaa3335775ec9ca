/*
 * Keeps a JPEG as compressed bytes, as pixels or as both, and makes one from the other only on
 * request. hasData_ and hasPicture_ tell which form is current: assign clears the first, so the
 * next save encodes; a load clears the second, so the next picture() decodes. The form made this
 * way stays beside its source until an assign, a load, noteOpened or handPictureTo.
 */
#include "formats/jpeg_codec.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <utility>

#include "base/error.h"
#include "base/file_bytes.h"

namespace kadrix {
namespace {

[[noreturn]] void WriteFailed() { throw UserError("Stream write error"); }

}  // namespace

// Leaves compressed data already held as it is; the new quality counts from the next encoding.
void JpegCodec::setQuality(int quality) { quality_ = std::clamp(quality, 1, 100); }

void JpegCodec::assign(const Picture& picture) {
    picture_ = picture;
    hasPicture_ = true;
    data_.clear();
    hasData_ = false;
}

void JpegCodec::encodeIfNeeded() {
    if (hasData_) return;
    if (hasPicture_ && !picture_.empty())
        data_ = EncodeJpeg(picture_, quality_, progressive_);
    else
        data_.clear();
    hasData_ = true;
}

void JpegCodec::saveToStream(std::ostream& stream) {
    encodeIfNeeded();
    stream.write(reinterpret_cast<const char*>(data_.data()), std::streamsize(data_.size()));
    if (!stream) WriteFailed();
}

// Bytes are read whole before this, so a failed read leaves the object as it was.
void JpegCodec::takeLoaded(std::vector<std::uint8_t> bytes) {
    data_ = std::move(bytes);
    hasData_ = true;
    picture_ = Picture();
    hasPicture_ = false;
    if (data_.empty()) return;
    header_ = ReadJpegHeader(data_);
    progressive_ = header_.progressive;
}

void JpegCodec::loadFromStream(std::istream& stream) {
    std::vector<std::uint8_t> bytes;
    char chunk[65536];
    // The last, short read fails yet still delivers bytes, hence gcount: 70000 bytes arrive as
    // 65536, then 4464.
    while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0)
        bytes.insert(bytes.end(), chunk, chunk + stream.gcount());
    takeLoaded(std::move(bytes));
}

void JpegCodec::loadFromFile(const std::string& path) { takeLoaded(ReadFileBytes(path)); }

const Picture& JpegCodec::picture() {
    static const Picture kNone;
    if (!hasPicture_ && hasData_) {
        // Into a picture of its own, so that a failed decode leaves no buffer behind.
        Picture decoded;
        DecodeJpeg(data_, decoded);
        picture_ = std::move(decoded);
        hasPicture_ = true;
    }
    return hasPicture_ ? picture_ : kNone;
}

void JpegCodec::handPictureTo(Picture& target) {
    // Called for its decoding; if that throws, target and the data are still untouched.
    picture();
    target = std::move(picture_);
    hasPicture_ = false;
    // A fresh vector gives the memory back, where clear() would keep the capacity.
    data_ = std::vector<std::uint8_t>();
    hasData_ = false;
}

void JpegCodec::noteOpened(const JpegHeader& header) {
    header_ = header;
    progressive_ = header.progressive;
    picture_ = Picture();
    hasPicture_ = false;
    data_ = std::vector<std::uint8_t>();
    hasData_ = false;
}

}  // namespace kadrix
