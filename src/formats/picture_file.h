#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/picture.h"
#include "base/translation.h"
#include "formats/image_format.h"
#include "formats/jpeg_library.h"

namespace kadrix {

// The top-left corner of the picture, wanted before the read ends: `width` x
// `height` pixels of it as it will be shown. `show` is called on the reading
// thread with as much of the corner as the decode has given: final, those are
// the picture's own pixels; otherwise they are a progressive file's picture
// from its first scans, and final ones follow. Only a JPEG file whose decoded
// pixels stand as they will be shown (no turn, no inks) gives one.
struct FirstLookRequest {
    int width = 0;
    int height = 0;
    std::function<void(Picture&& corner, bool final)> show;
    // Called on the reading thread once the file's header has been read and the
    // picture's memory is taken, before any pixel is decoded, when a corner will
    // be given: the picture shown so far may give its memory up.
    std::function<void()> begun;
};

// How a file is read.
struct ReadOptions {
    // Turns and mirrors the picture as the file's orientation says (EXIF in JPEG
    // and PNG files; HEIF's own transformations are always applied).
    bool upright = true;
    // When set and made true on another thread, the read gives up promptly with
    // ReadStopped: a decode nobody waits for any more.
    const std::atomic<bool>* stop = nullptr;
    const FirstLookRequest* firstLook = nullptr;
};

// A read given up because ReadOptions::stop became true.
class ReadStopped : public std::runtime_error {
public:
    ReadStopped() : std::runtime_error("Read stopped") {}
};

// Whether a failure a read raised is ReadStopped (false for none).
bool IsReadStopped(const std::exception_ptr& failure);

// A file whose bytes carry no known signature and whose extension names no
// format the program reads.
class UnsupportedFormat : public std::runtime_error {
public:
    UnsupportedFormat() : std::runtime_error(Translated("Unsupported format")) {}
};

// A picture file read whole: upright (unless asked otherwise) and in sRGB.
struct PictureFile {
    Picture picture;
    ImageFormat format = ImageFormat::Jpeg;  // what the file was read as
    JpegHeader jpegHeader;                   // a JPEG file's header, for the codec's progressive form
};

// Reads the picture file at path on any thread. Its first bytes decide the
// format when they carry a known signature; otherwise byExtension does, and a
// file with neither is UnsupportedFormat. A file that cannot be opened or read
// fails as ReadFileBytes does ("Cannot open file "<full path>". <reason>"),
// whatever its format. A broken file fails in its format's words: UserError for
// JPEG ("JPEG error #<code>") and BMP files, ImageFormatError for every other
// format; then std::bad_alloc and ReadStopped.
PictureFile ReadPictureFile(const std::string& path, std::optional<ImageFormat> byExtension,
                            const ReadOptions& options = {});

// The same, setting readAs to the format the file is read as once that is
// decided, so that a failure can be told apart by the format whose reader
// raised it; readAs stays empty when the file could not be read or is
// UnsupportedFormat.
PictureFile ReadPictureFile(const std::string& path, std::optional<ImageFormat> byExtension,
                            const ReadOptions& options, std::optional<ImageFormat>& readAs);

}  // namespace kadrix
