#include "formats/jpeg_codec.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "base/error.h"
#include "base/file_bytes.h"
#include "base/replace_file.h"

namespace kadrix {
namespace {

[[noreturn]] void WriteFailed() { throw UserError("Stream write error"); }

}  // namespace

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

void JpegCodec::saveToFile(const std::string& path) {
    // Encoded first and written whole: a failed encoding or a short write leaves
    // any old file of that name as it was.
    encodeIfNeeded();
    ReplaceFile(path, data_);
}

void JpegCodec::takeLoaded() {
    std::swap(data_, spare_);
    hasData_ = true;
    hasPicture_ = false;
    if (data_.empty()) return;
    header_ = ReadJpegHeader(data_);
    progressive_ = header_.progressive;
}

void JpegCodec::loadFromStream(std::istream& stream) {
    spare_.clear();
    char chunk[65536];
    while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0)
        spare_.insert(spare_.end(), chunk, chunk + stream.gcount());
    takeLoaded();
}

void JpegCodec::loadFromFile(const std::string& path) {
    ReadFileBytes(path, spare_);
    takeLoaded();
}

const Picture& JpegCodec::picture() {
    static const Picture kNone;
    if (!hasPicture_ && hasData_) {
        DecodeJpeg(data_, picture_);
        hasPicture_ = true;
    }
    return hasPicture_ ? picture_ : kNone;
}

void JpegCodec::handPictureTo(Picture& target) {
    picture();
    std::swap(picture_, target);
    picture_.transparentColor.reset();
    hasPicture_ = false;
}

}  // namespace kadrix
