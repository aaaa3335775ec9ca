#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/picture.h"
#include "formats/jpeg_library.h"

namespace kadrix {

// A JPEG codec object: the program's JpegImage, and the preview's own one.
// It holds either compressed data (loaded, or made by the last encoding) or a
// picture (assigned, or decoded from the data on first request), or both.
// Assigning a picture drops the data; loading drops the picture. Every load
// sets the progressive flag, which makes later encodings progressive. No buffer
// is kept for reuse: each load and each decode takes fresh memory, so that an
// opened picture is the only large buffer left behind.
class JpegCodec {
public:
    static constexpr int kInitialQuality = 90;

    // libjpeg takes 1 to 100; values beyond come from a hand-edited settings
    // file and are brought to the nearer end.
    void setQuality(int quality);
    int quality() const { return quality_; }
    bool progressive() const { return progressive_; }

    // Keeps a copy for the next encoding.
    void assign(const Picture& picture);

    // Encodes when there is no compressed data (an empty picture, or none, gives
    // zero bytes), then writes all of it.
    void saveToStream(std::ostream& stream);

    // Takes every byte from the stream's position to its end; when there is at
    // least one, reads the JPEG header and sets the progressive flag from it.
    void loadFromStream(std::istream& stream);
    void loadFromFile(const std::string& path);

    // The picture: the assigned one, or the loaded data decoded on first
    // request and kept. Empty when there is neither.
    const Picture& picture();

    // Decodes if needed, then hands the picture over to `target` without copying
    // (target's old buffer is freed) and lets go of the data: the codec is left
    // holding neither, with its quality, progressive flag and header.
    void handPictureTo(Picture& target);

    // A JPEG file was opened elsewhere, its picture decoded there: the codec
    // takes its header and progressive form and drops any data and picture.
    void noteOpened(const JpegHeader& header);

    // The compressed data held; empty when there is none.
    const std::vector<std::uint8_t>& data() const { return data_; }
    // The header read by the last load.
    const JpegHeader& header() const { return header_; }

private:
    void takeLoaded(std::vector<std::uint8_t> bytes);
    void encodeIfNeeded();

    std::vector<std::uint8_t> data_;
    bool hasData_ = false;
    Picture picture_;
    bool hasPicture_ = false;
    int quality_ = kInitialQuality;
    bool progressive_ = false;
    JpegHeader header_;
};

}  // namespace kadrix
