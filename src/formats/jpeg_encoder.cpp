#include "formats/jpeg_encoder.h"

#include <jerror.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "formats/jpeg_session.h"

namespace kadrix {

using namespace jpeg;

namespace {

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
    StopBridge stopBridge = MakeStopBridge(stop);
    Compression session;
    EncodeJob job{&session.cinfo, stop != nullptr ? &stopBridge.manager : nullptr, rows.data(),
                  JDIMENSION(picture.width()), JDIMENSION(picture.height()), quality, progressive, &destination};
    session.run(EncodeStep, job);
    return std::vector<std::uint8_t>(destination.buffer.get(), destination.buffer.get() + destination.used);
}

namespace {

struct TablesJob {
    jpeg_compress_struct* cinfo;
    int quality;
    JpegEncodeTables* tables;
};

void TablesStep(TablesJob* job) {
    jpeg_compress_struct* cinfo = job->cinfo;
    jpeg_create_compress(cinfo);
    cinfo->input_components = 4;
    cinfo->in_color_space = kPixelSpaceIn;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, job->quality, TRUE);
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 64; ++k) job->tables->quantisation[i][k] = cinfo->quant_tbl_ptrs[i]->quantval[k];
        const auto copy = [](const JHUFF_TBL* from, JpegHuffmanTable& to) {
            std::copy(std::begin(from->bits), std::end(from->bits), to.bits.begin());
            std::copy(std::begin(from->huffval), std::end(from->huffval), to.symbols.begin());
        };
        copy(cinfo->dc_huff_tbl_ptrs[i], job->tables->dc[i]);
        copy(cinfo->ac_huff_tbl_ptrs[i], job->tables->ac[i]);
    }
}

}  // namespace

JpegEncodeTables EncodeTablesAt(int quality) {
    JpegEncodeTables tables;
    Compression session;
    TablesJob job{&session.cinfo, quality, &tables};
    session.run(TablesStep, job);
    return tables;
}

}  // namespace kadrix
