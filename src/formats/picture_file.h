#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/picture.h"
#include "base/translation.h"
#include "formats/first_look.h"
#include "formats/image_format.h"
#include "formats/jpeg_library.h"

namespace kadrix {

// How a file is read.
struct ReadOptions {
    // Turns and mirrors the picture as the file's orientation says (EXIF in JPEG
    // and PNG files; HEIF's own transformations are always applied).
    bool upright = true;
    // When set and made true on another thread, the read gives up promptly with
    // ReadStopped: a decode nobody waits for any more.
    const std::atomic<bool>* stop = nullptr;
    // The corner of the picture wanted before the read ends. Only a JPEG file
    // whose decoded pixels stand as they will be shown (no turn, no inks) gives one.
    const FirstLookRequest* firstLook = nullptr;
    // The read keeps to the calling thread: one nobody waits for yet (a read
    // ahead), or one of several that keep the cores busy.
    bool oneThread = false;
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
