#include "formats/jpeg_library.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/fault_in.h"
#include "base/picture_limit.h"
#include "formats/jpeg_coefficient_memory.h"
#include "formats/picture_file.h"

namespace kadrix {
namespace {

// Pixel is 0xFFRRGGBB in native order: B, G, R, A in memory on little-endian
// machines. libjpeg writes 0xFF into the fourth byte when it decodes.
constexpr J_COLOR_SPACE kPixelSpace = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
constexpr J_COLOR_SPACE kPixelSpaceIn = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// libjpeg's error manager comes first, so the pointer libjpeg hands back is the bridge's.
struct ErrorBridge {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

extern "C" void JpegJumpBack(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorBridge*>(cinfo->err)->jump, 1); }
extern "C" void JpegKeepQuiet(j_common_ptr) {}
extern "C" void JpegIgnoreMessage(j_common_ptr, int) {}

// Runs one step of libjpeg work with its errors jumping back here, and gives
// 0 or libjpeg's message code. Steps are plain functions over plain data, so
// the jump skips no destructor.
template <typename Job>
int RunJpegStep(ErrorBridge& bridge, void (*step)(Job*), Job* job) {
    if (setjmp(bridge.jump) != 0) return bridge.manager.msg_code;
    step(job);
    return 0;
}

// The code a stopped decode or encode leaves in place of libjpeg's own: no message has it.
constexpr int kStoppedCode = -1;

[[noreturn]] void ThrowJpegError(int code) { throw UserError("JPEG error #" + std::to_string(code)); }

// libjpeg's progress manager comes first, so the pointer libjpeg hands back is the bridge's.
struct StopBridge {
    jpeg_progress_mgr manager;
    const std::atomic<bool>* stop;
};

// Called by libjpeg between rows and scans: a wanted stop leaves through the error exit.
extern "C" void JpegCheckStop(j_common_ptr cinfo) {
    if (!reinterpret_cast<StopBridge*>(cinfo->progress)->stop->load(std::memory_order_relaxed)) return;
    cinfo->err->msg_code = kStoppedCode;
    cinfo->err->error_exit(cinfo);
}

// Owns one libjpeg object of either kind and destroys it however the work ends.
template <typename Struct, void (*Destroy)(Struct*)>
class Session {
public:
    Session() {
        jpeg_std_error(&bridge_.manager);
        bridge_.manager.error_exit = JpegJumpBack;
        bridge_.manager.output_message = JpegKeepQuiet;
        bridge_.manager.emit_message = JpegIgnoreMessage;
        cinfo.err = &bridge_.manager;
    }
    ~Session() { Destroy(&cinfo); }  // safe on a never-created object: its memory manager is null
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    template <typename Job>
    void run(void (*step)(Job*), Job& job) {
        const int code = RunJpegStep(bridge_, step, &job);
        if (code == 0) return;
        // A stop ends a decode with ReadStopped and an encode with EncodeStopped.
        if (code == kStoppedCode) {
            if constexpr (std::is_same_v<Struct, jpeg_compress_struct>)
                throw EncodeStopped();
            else
                throw ReadStopped();
        }
        ThrowJpegError(code);
    }

    Struct cinfo{};

private:
    ErrorBridge bridge_{};
};

using Decompression = Session<jpeg_decompress_struct, jpeg_destroy_decompress>;

struct DecodeJob {
    jpeg_decompress_struct* cinfo;
    const std::uint8_t* data;
    std::size_t size;
    JSAMPARRAY rows;
    bool multipleScans;  // so whole-image coefficient arrays
    jpeg_progress_mgr* progress = nullptr;
};

void ReadHeaderStep(DecodeJob* job) {
    jpeg_create_decompress(job->cinfo);
    job->cinfo->progress = job->progress;  // after the create, which clears the object
    UseHugePageCoefficientArrays(reinterpret_cast<j_common_ptr>(job->cinfo));
    jpeg_mem_src(job->cinfo, job->data, static_cast<unsigned long>(job->size));
    jpeg_read_header(job->cinfo, TRUE);
}

bool FourComponents(const jpeg_decompress_struct& cinfo) {
    return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

void SetUpStep(DecodeJob* job) {
    jpeg_decompress_struct* cinfo = job->cinfo;
    cinfo->scale_num = 1;
    cinfo->scale_denom = 1;
    cinfo->dct_method = JDCT_FLOAT;
    cinfo->do_fancy_upsampling = TRUE;
    cinfo->do_block_smoothing = TRUE;
    cinfo->buffered_image = FALSE;
    // Four-component files arrive as CMYK (libjpeg turns YCCK into it), one byte
    // per ink in the picture's own four bytes, and are converted afterwards.
    cinfo->out_color_space = FourComponents(*cinfo) ? JCS_CMYK : kPixelSpace;
    jpeg_calc_output_dimensions(cinfo);
    job->multipleScans = jpeg_has_multiple_scans(cinfo) != FALSE;
}

void DecodeStep(DecodeJob* job) {
    jpeg_decompress_struct* cinfo = job->cinfo;
    jpeg_start_decompress(cinfo);
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION done = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, job->rows + done, cinfo->output_height - done) == 0) break;
    }
    jpeg_finish_decompress(cinfo);
}

// Adobe's CMYK files store the inks inverted (255 = no ink); others store them plainly.
void CmykToRgb(Picture& picture, bool inverted) {
    const auto scale = [](unsigned a, unsigned b) { return std::uint8_t((a * b + 127) / 255); };
    std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(picture.data());
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        std::uint8_t* p = bytes + 4 * i;
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        picture.data()[i] = MakePixel(scale(c, k), scale(m, k), scale(y, k));
    }
}

}  // namespace

JpegHeader ReadJpegHeader(std::span<const std::uint8_t> data) {
    Decompression session;
    DecodeJob job{&session.cinfo, data.data(), data.size(), nullptr, false};
    session.run(ReadHeaderStep, job);
    const jpeg_decompress_struct& cinfo = session.cinfo;
    return {int(cinfo.image_width), int(cinfo.image_height), cinfo.jpeg_color_space == JCS_GRAYSCALE,
            jpeg_has_multiple_scans(&session.cinfo) != 0};
}

JpegInks DecodeJpeg(std::span<const std::uint8_t> data, Picture& picture, const JpegDecodeControl& control) {
    Decompression session;
    DecodeJob job{&session.cinfo, data.data(), data.size(), nullptr, false};
    StopBridge stop{};
    if (control.stop != nullptr) {
        stop.manager.progress_monitor = JpegCheckStop;
        stop.stop = control.stop;
        job.progress = &stop.manager;
    }
    session.run(ReadHeaderStep, job);
    session.run(SetUpStep, job);
    const jpeg_decompress_struct& cinfo = session.cinfo;
    if (!WithinPictureLimit(cinfo.output_width, cinfo.output_height)) ThrowJpegError(JERR_IMAGE_TOO_BIG);

    picture.resize(int(cinfo.output_width), int(cinfo.output_height));
    std::vector<JSAMPROW> rows(cinfo.output_height);
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = reinterpret_cast<JSAMPROW>(picture.row(int(y)));
    job.rows = rows.data();
    {
        // A fresh picture's pages are provided on another core while libjpeg
        // decodes: ahead of the rows of a baseline file; after the coefficient
        // arrays, during the scans, for a file that needs them.
        const FaultInRegion pixels{picture.data(), picture.pixelCount() * sizeof(Pixel)};
        const bool withArrays =
            job.multipleScans && FaultInAfterCoefficientArrays(reinterpret_cast<j_common_ptr>(&session.cinfo), pixels);
        const BackgroundFaultIn faultIn(withArrays ? FaultInRegion{} : pixels);
        session.run(DecodeStep, job);
    }

    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    picture.format = {grey, grey ? 8 : 24};
    picture.transparentColor.reset();
    if (!FourComponents(cinfo)) return JpegInks::None;
    if (control.keepInks) return cinfo.saw_Adobe_marker ? JpegInks::Inverted : JpegInks::Plain;
    CmykToRgb(picture, cinfo.saw_Adobe_marker);
    return JpegInks::None;
}

void InksToPixels(Picture& picture, bool inverted) { CmykToRgb(picture, inverted); }

namespace {

using Compression = Session<jpeg_compress_struct, jpeg_destroy_compress>;

// libjpeg's output, into a buffer that grows as it fills. libjpeg's own memory
// destination hands its last buffer over only at the end of a finished encode,
// so an encode that ends early (a stop, an error) would leave it unknown; here
// the buffer belongs to C++ however the encode ends. It grows as libjpeg's
// does, by doubling, copying only the bytes written, so that the pages are
// first touched as the encode writes them, between its looks at the stop flag.
// The manager comes first, so the pointer libjpeg hands back is the destination's.
struct GrowingDestination {
    jpeg_destination_mgr manager;
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t capacity = 0;
    std::size_t used = 0;  // set when the encode ends
};

// Doubles the buffer (at least 64 KiB), keeping the used bytes; false when
// there is no memory for it. Throws nothing, as it runs inside libjpeg.
bool GrowDestination(GrowingDestination& destination, std::size_t used) noexcept {
    const std::size_t capacity = std::max<std::size_t>(64 * 1024, destination.capacity * 2);
    std::unique_ptr<std::uint8_t[]> bigger(new (std::nothrow) std::uint8_t[capacity]);
    if (!bigger) return false;
    if (used != 0) std::memcpy(bigger.get(), destination.buffer.get(), used);
    destination.buffer = std::move(bigger);
    destination.capacity = capacity;
    destination.manager.next_output_byte = destination.buffer.get() + used;
    destination.manager.free_in_buffer = capacity - used;
    return true;
}

GrowingDestination& DestinationOf(j_compress_ptr cinfo) {
    return *reinterpret_cast<GrowingDestination*>(cinfo->dest);
}

extern "C" void JpegStartDestination(j_compress_ptr cinfo) {
    if (!GrowDestination(DestinationOf(cinfo), 0)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
}

// Called when the whole buffer is full.
extern "C" boolean JpegGrowDestination(j_compress_ptr cinfo) {
    GrowingDestination& destination = DestinationOf(cinfo);
    if (!GrowDestination(destination, destination.capacity)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    return TRUE;
}

extern "C" void JpegEndDestination(j_compress_ptr cinfo) {
    GrowingDestination& destination = DestinationOf(cinfo);
    destination.used = destination.capacity - destination.manager.free_in_buffer;
}

struct EncodeJob {
    jpeg_compress_struct* cinfo;
    jpeg_progress_mgr* progress;
    JSAMPARRAY rows;
    JDIMENSION width, height;
    int quality;
    bool progressive;
    GrowingDestination* destination;
};

void EncodeStep(EncodeJob* job) {
    jpeg_compress_struct* cinfo = job->cinfo;
    jpeg_create_compress(cinfo);
    // After the create, which clears the object.
    cinfo->progress = job->progress;
    cinfo->dest = &job->destination->manager;
    cinfo->image_width = job->width;
    cinfo->image_height = job->height;
    // The picture's own four-byte pixels; libjpeg converts them to YCbCr exactly
    // as it would three-byte RGB, and jpeg_set_defaults chooses the same for both.
    cinfo->input_components = 4;
    cinfo->in_color_space = kPixelSpaceIn;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, job->quality, TRUE);
    cinfo->dct_method = JDCT_FLOAT;
    if (job->progressive) jpeg_simple_progression(cinfo);
    jpeg_start_compress(cinfo, TRUE);
    // A band of rows a call: libjpeg looks at the progress monitor once a call,
    // so a stop is seen within one band even in a single-scan encode.
    constexpr JDIMENSION kBandRows = 64;
    while (cinfo->next_scanline < cinfo->image_height) {
        const JDIMENSION done = cinfo->next_scanline;
        const JDIMENSION rows = std::min(kBandRows, cinfo->image_height - done);
        if (jpeg_write_scanlines(cinfo, job->rows + done, rows) == 0) break;
    }
    jpeg_finish_compress(cinfo);
}

}  // namespace

void RequireJpegSides(std::int64_t width, std::int64_t height) {
    if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) ThrowJpegError(JERR_IMAGE_TOO_BIG);
}

std::vector<std::uint8_t> EncodeJpeg(const Picture& picture, int quality, bool progressive,
                                     const std::atomic<bool>* stop) {
    std::vector<JSAMPROW> rows(std::size_t(picture.height()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = reinterpret_cast<JSAMPROW>(const_cast<Pixel*>(picture.row(int(y))));  // libjpeg only reads them
    GrowingDestination destination{};
    destination.manager.init_destination = JpegStartDestination;
    destination.manager.empty_output_buffer = JpegGrowDestination;
    destination.manager.term_destination = JpegEndDestination;
    StopBridge stopBridge{};
    if (stop != nullptr) {
        stopBridge.manager.progress_monitor = JpegCheckStop;
        stopBridge.stop = stop;
    }
    Compression session;
    EncodeJob job{&session.cinfo, stop != nullptr ? &stopBridge.manager : nullptr, rows.data(),
                  JDIMENSION(picture.width()), JDIMENSION(picture.height()), quality, progressive, &destination};
    session.run(EncodeStep, job);
    return std::vector<std::uint8_t>(destination.buffer.get(), destination.buffer.get() + destination.used);
}

}  // namespace kadrix
