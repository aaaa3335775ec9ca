#include "formats/jpeg_library.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/fault_in.h"
#include "base/picture_limit.h"
#include "base/translation.h"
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

[[noreturn]] void ThrowJpegError(int code) {
    throw UserError(Filled(Translated("JPEG error #{1}"), {std::to_string(code)}));
}

// libjpeg's progress manager comes first, so the pointer libjpeg hands back is the bridge's.
struct StopBridge {
    jpeg_progress_mgr manager;
    const std::atomic<bool>* stop;
    const std::atomic<bool>* alsoStop = nullptr;  // the other half of a split decode failed
};

// Called by libjpeg between rows and scans: a wanted stop leaves through the error exit.
extern "C" void JpegCheckStop(j_common_ptr cinfo) {
    const StopBridge* bridge = reinterpret_cast<StopBridge*>(cinfo->progress);
    const auto wanted = [](const std::atomic<bool>* flag) { return flag && flag->load(std::memory_order_relaxed); };
    if (!wanted(bridge->stop) && !wanted(bridge->alsoStop)) return;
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

// Where a decoder that reads part of a file's scans says how far its last
// scan has gone, for another decoder to output the rows behind it.
struct RowsRead {
    int lastScan = 0;  // the decoder's own count of its scans
    void (*told)(RowsRead& self, JDIMENSION iMCURows) = nullptr;
};

struct DecodeJob {
    jpeg_decompress_struct* cinfo;
    const std::uint8_t* data;
    std::size_t size;
    JSAMPARRAY rows;
    bool multipleScans;  // so whole-image coefficient arrays
    jpeg_progress_mgr* progress = nullptr;
    // Part of the rows only: those from skipRows (decoded but not written)
    // up to endRow, or to the bottom when endRow is 0. rows[0] is the first
    // row after the skipped ones.
    JDIMENSION skipRows = 0;
    JDIMENSION endRow = 0;
    // Read from pieces instead of data, when set.
    const std::vector<std::span<const std::uint8_t>>* pieces = nullptr;
    // The coefficient arrays are another decoder's (BorrowCoefficientArrays);
    // borrowed tells whether they could be.
    bool borrow = false;
    const jpeg_decompress_struct* borrowFrom = nullptr;  // arrays realized already, borrowed from the start
    bool borrowed = false;
    JDIMENSION readTo = 0;       // ReadRowsStep reads the rows up to this one
    bool firstScanOnly = false;  // ConsumeStep stops after the first scan
    // Told by ConsumeStep of every row of coefficients read; may be null.
    RowsRead* rowsRead = nullptr;
};


// libjpeg's source manager comes first, so the pointer libjpeg hands back is this.
struct PieceSource {
    jpeg_source_mgr manager;
    const std::vector<std::span<const std::uint8_t>>* pieces;
    std::size_t next;
};

extern "C" void PiecesStart(j_decompress_ptr) {}
extern "C" void PiecesEnd(j_decompress_ptr) {}

// The next piece; past the last, an end of image, as libjpeg's memory source gives.
extern "C" boolean PiecesFill(j_decompress_ptr cinfo) {
    static const JOCTET kEnd[] = {0xFF, JPEG_EOI};
    auto* source = reinterpret_cast<PieceSource*>(cinfo->src);
    if (source->next < source->pieces->size()) {
        const std::span<const std::uint8_t> piece = (*source->pieces)[source->next++];
        source->manager.next_input_byte = piece.data();
        source->manager.bytes_in_buffer = piece.size();
    } else {
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->manager.next_input_byte = kEnd;
        source->manager.bytes_in_buffer = 2;
    }
    return TRUE;
}

extern "C" void PiecesSkip(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* source = cinfo->src;
    while (count > long(source->bytes_in_buffer)) {
        count -= long(source->bytes_in_buffer);
        source->fill_input_buffer(cinfo);
    }
    if (count > 0) {
        source->next_input_byte += count;
        source->bytes_in_buffer -= std::size_t(count);
    }
}

void ReadHeaderStep(DecodeJob* job) {
    jpeg_create_decompress(job->cinfo);
    job->cinfo->progress = job->progress;  // after the create, which clears the object
    UseHugePageCoefficientArrays(reinterpret_cast<j_common_ptr>(job->cinfo));
    if (job->borrow)
        job->borrowed = BorrowCoefficientArrays(reinterpret_cast<j_common_ptr>(job->cinfo),
                                                reinterpret_cast<const jpeg_common_struct*>(job->borrowFrom));
    if (job->pieces) {
        auto* source = static_cast<PieceSource*>((*job->cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(job->cinfo), JPOOL_PERMANENT, sizeof(PieceSource)));
        *source = PieceSource{{}, job->pieces, 0};
        source->manager.init_source = PiecesStart;
        source->manager.fill_input_buffer = PiecesFill;
        source->manager.skip_input_data = PiecesSkip;
        source->manager.resync_to_restart = jpeg_resync_to_restart;
        source->manager.term_source = PiecesEnd;
        job->cinfo->src = &source->manager;
    } else {
        jpeg_mem_src(job->cinfo, job->data, static_cast<unsigned long>(job->size));
    }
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
    // Four-component files arrive as CMYK (libjpeg turns YCCK into it), one byte
    // per ink in the picture's own four bytes, and are converted afterwards.
    cinfo->out_color_space = FourComponents(*cinfo) ? JCS_CMYK : kPixelSpace;
    job->multipleScans = jpeg_has_multiple_scans(cinfo) != FALSE;
    // A file of several scans is read whole before its last output pass
    // anyway; in buffered-image mode an earlier pass can show its first scans,
    // and the last gives the pixels the plain mode gives.
    cinfo->buffered_image = job->multipleScans ? TRUE : FALSE;
    jpeg_calc_output_dimensions(cinfo);
}

void StartStep(DecodeJob* job) {
    jpeg_start_decompress(job->cinfo);
    if (job->skipRows > 0 && !job->multipleScans) jpeg_skip_scanlines(job->cinfo, job->skipRows);
}

void ReadRowsStep(DecodeJob* job) {
    jpeg_decompress_struct* cinfo = job->cinfo;
    while (cinfo->output_scanline < job->readTo) {
        const JDIMENSION done = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, job->rows + (done - job->skipRows), job->readTo - done) == 0) break;
    }
}

// A single-scan decode ends; one of part of the rows is given up.
void EndStep(DecodeJob* job) {
    if (job->readTo == job->cinfo->output_height)
        jpeg_finish_decompress(job->cinfo);
    else
        jpeg_abort_decompress(job->cinfo);
}

void DecodeStep(DecodeJob* job) {
    job->readTo = job->endRow ? job->endRow : job->cinfo->output_height;
    StartStep(job);
    ReadRowsStep(job);
    EndStep(job);
}

// Buffered-image mode: reads the file's scans, up to the end of the first or of the file.
void ConsumeStep(DecodeJob* job) {
    jpeg_decompress_struct* cinfo = job->cinfo;
    for (;;) {
        const int read = jpeg_consume_input(cinfo);
        if (read == JPEG_REACHED_EOI || read == JPEG_SUSPENDED) return;
        if (read == JPEG_SCAN_COMPLETED && job->firstScanOnly) return;
        if (job->rowsRead != nullptr && cinfo->input_scan_number == job->rowsRead->lastScan &&
            (read == JPEG_ROW_COMPLETED || read == JPEG_SCAN_COMPLETED))
            job->rowsRead->told(*job->rowsRead, cinfo->input_iMCU_row);
        // libjpeg looks at the stop flag only between output rows.
        if (cinfo->progress != nullptr) cinfo->progress->progress_monitor(reinterpret_cast<j_common_ptr>(cinfo));
    }
}

// An output pass of what the scans read so far give, from row skipRows.
void StartOutputStep(DecodeJob* job) {
    jpeg_start_output(job->cinfo, job->cinfo->input_scan_number);
    if (job->skipRows > 0) jpeg_skip_scanlines(job->cinfo, job->skipRows);
}

void FinishOutputStep(DecodeJob* job) { jpeg_finish_output(job->cinfo); }

void FinishStep(DecodeJob* job) { jpeg_finish_decompress(job->cinfo); }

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

// A single-scan file's rows decoded in two parts at once: the upper rows by
// one decoder, the lower by another on a thread of its own. The pixels are
// the same as one decoder's: each part reads the same coded data, the lower
// either skipping the upper rows (libjpeg then only decodes their Huffman
// codes) or, where restart markers allow, entering the coded data at one and
// starting an MCU row early, so that its first rows give the smoothing of
// the chrominance the row above the split that it needs.
// A file of the rows from an MCU row down, made of pieces: its own header,
// then the original coded data between restart markers, read in place, and
// the markers renumbered between them.
struct EnteredFile {
    std::vector<std::uint8_t> header;
    std::vector<std::array<std::uint8_t, 2>> markers;  // reserved whole: pieces point into it
    std::vector<std::span<const std::uint8_t>> pieces;
};

struct LowerPart {
    std::optional<EnteredFile> entered;  // none: the whole file, skipping the upper rows
    JDIMENSION firstRow = 0;             // the picture row the decoder's first row is
    JDIMENSION splitRow = 0;             // the first row the lower part writes
};

std::uint16_t BigEndian16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }

// Where a file's segments up to its first scan put the frame header's height
// (0 unless a baseline or extended frame header) and the scan's coded data.
struct FirstScan {
    std::size_t heightAt = 0;
    std::size_t codedAt = 0;
};

std::optional<FirstScan> FindFirstScan(std::span<const std::uint8_t> data) {
    FirstScan scan;
    std::size_t at = 2;
    while (at + 4 <= data.size() && scan.codedAt == 0) {
        if (data[at] != 0xFF) return {};
        if (data[at + 1] == 0xFF) {
            ++at;
            continue;
        }
        const std::uint8_t marker = data[at + 1];
        const std::size_t length = BigEndian16(&data[at + 2]);
        if ((marker == 0xC0 || marker == 0xC1) && length >= 7) scan.heightAt = at + 5;
        if (marker == 0xDA) scan.codedAt = at + 2 + length;
        at += 2 + length;
    }
    if (scan.codedAt == 0 || scan.codedAt > data.size()) return {};
    return scan;
}

// The file of the rows from MCU row `mcuRow` down, entered at the restart
// marker before it, its later markers numbered from 0 and its height made
// what is left; nothing when the file's markers are not where its restart
// interval says (a damaged file), so that it is decoded as one decoder would.
std::optional<EnteredFile> FileFromRestart(std::span<const std::uint8_t> data, const jpeg_decompress_struct& cinfo,
                                           JDIMENSION mcuRow, JDIMENSION mcuHeight) {
    const unsigned interval = cinfo.restart_interval;
    const JDIMENSION mcuWidth = JDIMENSION(cinfo.max_h_samp_factor) * DCTSIZE;
    const JDIMENSION mcusPerRow = (cinfo.image_width + mcuWidth - 1) / mcuWidth;
    const JDIMENSION mcuRows = (cinfo.image_height + mcuHeight - 1) / mcuHeight;
    if (interval == 0 || (mcuRow * mcusPerRow) % interval != 0) return {};
    const std::optional<FirstScan> scan = FindFirstScan(data);
    if (!scan || scan->heightAt == 0) return {};
    const std::size_t codedAt = scan->codedAt, heightAt = scan->heightAt;
    // The restart markers: one before every interval but the first.
    const std::size_t intervals = (std::size_t(mcusPerRow) * mcuRows + interval - 1) / interval;
    const std::size_t wanted = std::size_t(mcuRow) * mcusPerRow / interval;  // markers before the entry
    std::vector<std::size_t> markers;
    std::size_t end = data.size();
    for (std::size_t i = codedAt; i + 1 < data.size(); ++i) {
        // Coded data holds few 0xFF bytes: memchr finds them many bytes at a time.
        const void* found = std::memchr(data.data() + i, 0xFF, data.size() - 1 - i);
        if (found == nullptr) break;
        i = std::size_t(static_cast<const std::uint8_t*>(found) - data.data());
        const std::uint8_t next = data[i + 1];
        if (next == 0x00 || next == 0xFF) {
            if (next == 0x00) ++i;
            continue;
        }
        if (next < 0xD0 || next > 0xD7) {
            end = i;
            break;
        }
        if (next != 0xD0 + markers.size() % 8) return {};
        markers.push_back(i);
        ++i;
    }
    if (markers.size() != intervals - 1 || wanted == 0 || wanted > markers.size()) return {};
    EnteredFile file;
    file.header.assign(data.begin(), data.begin() + std::ptrdiff_t(codedAt));
    const JDIMENSION height = cinfo.image_height - mcuRow * mcuHeight;
    file.header[heightAt] = std::uint8_t(height >> 8);
    file.header[heightAt + 1] = std::uint8_t(height);
    file.pieces.emplace_back(file.header);
    file.markers.reserve(markers.size() - wanted + 1);
    std::size_t from = markers[wanted - 1] + 2;
    for (std::size_t m = wanted; m < markers.size(); ++m) {
        file.pieces.push_back(data.subspan(from, markers[m] - from));
        file.markers.push_back({0xFF, std::uint8_t(0xD0 + (m - wanted) % 8)});
        file.pieces.emplace_back(file.markers.back());
        from = markers[m] + 2;
    }
    file.pieces.push_back(data.subspan(from, end - from));
    file.markers.push_back({0xFF, 0xD9});
    file.pieces.emplace_back(file.markers.back());
    return file;
}

// Where to split a file between two decoders, if it is worth it.
std::optional<LowerPart> PlanSplit(std::span<const std::uint8_t> data, const jpeg_decompress_struct& cinfo,
                                   bool multipleScans) {
    const JDIMENSION mcuHeight = JDIMENSION(cinfo.max_v_samp_factor) * DCTSIZE;
    const JDIMENSION mcuRows = (cinfo.output_height + mcuHeight - 1) / mcuHeight;
    if (std::thread::hardware_concurrency() < 2 || std::uint64_t(cinfo.output_width) * cinfo.output_height < 1'000'000 ||
        mcuRows < 8)
        return std::nullopt;
    // The scans are read by one decoder; both then output half the rows from
    // the arrays they share.
    if (multipleScans) {
        if (!UsesHugePageCoefficientArrays(reinterpret_cast<const jpeg_common_struct*>(&cinfo))) return std::nullopt;
        return LowerPart{{}, 0, mcuRows / 2 * mcuHeight};
    }
    // Entered at a restart marker, the lower decoder does half the work.
    for (JDIMENSION row = mcuRows / 2; row + 2 < mcuRows; ++row) {
        if (std::optional<EnteredFile> file = FileFromRestart(data, cinfo, row, mcuHeight))
            return LowerPart{std::move(file), row * mcuHeight, (row + 1) * mcuHeight};
        if (cinfo.restart_interval == 0 || row > mcuRows / 2 + 64) break;
    }
    // Otherwise it decodes the upper rows' codes as well, so it takes fewer
    // rows: about 12 ns a coded byte and 3 ns a pixel for the rest here.
    const double codes = 12.0 * double(data.size()), rest = 3.0 * double(cinfo.output_width) * cinfo.output_height;
    const JDIMENSION split = JDIMENSION(double(mcuRows) * (codes + rest) / (codes + 2 * rest) + 0.5);
    if (split >= mcuRows) return std::nullopt;
    return LowerPart{{}, 0, split * mcuHeight};
}

struct LowerJob {
    std::span<const std::uint8_t> data;
    const LowerPart* part;
    Picture* picture;
    StopBridge stop;
};

// The picture's rows from `from` on, for libjpeg to write; rows[0] is row `from`.
std::vector<JSAMPROW> RowsFrom(Picture& picture, int from) {
    std::vector<JSAMPROW> rows;
    rows.reserve(std::size_t(picture.height() - from));
    for (int y = from; y < picture.height(); ++y) rows.push_back(reinterpret_cast<JSAMPROW>(picture.row(y)));
    return rows;
}

// Decodes the lower part into the picture; on this thread, so it throws as DecodeJpeg does.
void DecodeLowerPart(LowerJob& lower) {
    const LowerPart& part = *lower.part;
    Decompression session;
    DecodeJob job{&session.cinfo, lower.data.data(), lower.data.size(), nullptr, false, &lower.stop.manager};
    if (part.entered) job.pieces = &part.entered->pieces;
    session.run(ReadHeaderStep, job);
    session.run(SetUpStep, job);
    // The rows above the split that the entered file starts with go to one spare row.
    std::vector<Pixel> spare(std::size_t(lower.picture->width()));
    std::vector<JSAMPROW> rows;
    for (JDIMENSION y = part.firstRow; y < part.splitRow && part.entered; ++y)
        rows.push_back(reinterpret_cast<JSAMPROW>(spare.data()));
    for (int y = int(part.splitRow); y < lower.picture->height(); ++y)
        rows.push_back(reinterpret_cast<JSAMPROW>(lower.picture->row(y)));
    job.rows = rows.data();
    if (!part.entered) job.skipRows = part.splitRow;
    session.run(DecodeStep, job);
}

// The last output pass of a lower decoder: the rows from `from` down, the
// coefficients it has read given back as it goes.
void OutputRowsFrom(Decompression& session, DecodeJob& job, Picture& picture, JDIMENSION from) {
    ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&session.cinfo));
    std::vector<JSAMPROW> rows = RowsFrom(picture, int(from));
    job.rows = rows.data();
    job.skipRows = from;
    job.readTo = session.cinfo.output_height;
    session.run(StartOutputStep, job);
    session.run(ReadRowsStep, job);
    session.run(FinishOutputStep, job);
}

// A file of several scans split between two decoders: the upper one reads
// every scan into the coefficient arrays, then hands them over; both then
// output their rows from them. The lower one meanwhile reads just the file's
// header and first scan's header, with no coded data, so that libjpeg's state
// is that of a file read to its end.
struct ScansHandover {
    enum class State { Reading, Read, GaveUp };
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Reading;
    const jpeg_decompress_struct* upper = nullptr;

    void set(State to) {
        {
            const std::lock_guard lock(mutex);
            if (state != State::Reading) return;
            state = to;
        }
        changed.notify_all();
    }
    State await() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return state != State::Reading; });
        return state;
    }
};

// Gives component c of `to` the quantisation table `from` decoded it with
// (libjpeg latches it at the component's first scan); inside a libjpeg step.
void GiveQuantTable(const jpeg_decompress_struct& from, jpeg_decompress_struct& to, int c) {
    JQUANT_TBL*& table = to.comp_info[c].quant_table;
    if (table == nullptr)
        table = static_cast<JQUANT_TBL*>(
            to.mem->alloc_small(reinterpret_cast<j_common_ptr>(&to), JPOOL_IMAGE, sizeof(JQUANT_TBL)));
    *table = *from.comp_info[c].quant_table;
}

// Tells a decoder that every bit of every coefficient is known, so that its
// last output pass does no block smoothing.
void KnowEveryCoefficient(jpeg_decompress_struct& cinfo) {
    if (cinfo.coef_bits != nullptr)
        std::memset(cinfo.coef_bits, 0, sizeof(int[DCTSIZE2]) * std::size_t(cinfo.num_components));
}

struct ShareJob {
    const jpeg_decompress_struct* upper;
    jpeg_decompress_struct* lower;
    bool lent = false;
};

// Gives the lower decoder what the upper one learnt from the scans: the
// coefficients, the quantisation table each component was decoded with, and
// that every bit of every coefficient is known, so that libjpeg's block
// smoothing is off for it as for the upper one.
void ShareScansStep(ShareJob* job) {
    const jpeg_decompress_struct* upper = job->upper;
    jpeg_decompress_struct* lower = job->lower;
    // A file whose coefficients are not all known (cut short, damaged) is
    // smoothed by what libjpeg knows of where its scans went wrong; such a
    // file is left to one decoder.
    if (upper->coef_bits != nullptr)
        for (int c = 0; c < upper->num_components; ++c)
            for (int k = 0; k < DCTSIZE2; ++k)
                if (upper->coef_bits[c][k] != 0) return;
    job->lent = LendCoefficientArrays(reinterpret_cast<const jpeg_common_struct*>(upper),
                                      reinterpret_cast<j_common_ptr>(lower));
    if (!job->lent) return;
    for (int c = 0; c < lower->num_components; ++c) {
        if (upper->comp_info[c].quant_table == nullptr)
            lower->comp_info[c].quant_table = nullptr;
        else
            GiveQuantTable(*upper, *lower, c);
    }
    KnowEveryCoefficient(*lower);
}

struct ScansLowerJob {
    std::span<const std::uint8_t> data;
    JDIMENSION splitRow;
    Picture* picture;
    StopBridge stop;
    ScansHandover* handover;
    bool outputStarted = false;  // read by the upper decoder after the join
};

// Outputs the rows from the split down once the upper decoder has read the
// scans; false when it gave up or its arrays could not be shared, and the
// rows are left to it.
bool OutputLowerRows(ScansLowerJob& lower) {
    const std::optional<FirstScan> scan = FindFirstScan(lower.data);
    if (!scan) return false;
    static const std::uint8_t kEnd[] = {0xFF, JPEG_EOI};
    const std::vector<std::span<const std::uint8_t>> pieces{lower.data.first(scan->codedAt), kEnd};
    Decompression session;
    DecodeJob job{&session.cinfo, lower.data.data(), lower.data.size(), nullptr, false, &lower.stop.manager};
    job.pieces = &pieces;
    job.borrow = true;
    session.run(ReadHeaderStep, job);
    if (!job.borrowed) return false;
    session.run(SetUpStep, job);
    if (!job.multipleScans) return false;
    session.run(StartStep, job);
    session.run(ConsumeStep, job);
    if (lower.handover->await() != ScansHandover::State::Read) return false;
    ShareJob share{lower.handover->upper, &session.cinfo};
    session.run(ShareScansStep, share);
    if (!share.lent) return false;
    lower.outputStarted = true;
    OutputRowsFrom(session, job, *lower.picture, lower.splitRow);
    return true;
}

// Runs `work` on a thread of its own until `join`: its failure is kept, and
// made known through `failed` at once.
class PartThread {
public:
    template <typename Work>
    PartThread(Work work, std::atomic<bool>& failed)
        : thread_([this, work = std::move(work), &failed]() mutable {
              try {
                  done_ = work();
              } catch (...) {
                  failure_ = std::current_exception();
                  failed = true;
              }
          }) {}
    ~PartThread() {
        if (thread_.joinable()) thread_.join();
    }
    PartThread(const PartThread&) = delete;
    PartThread& operator=(const PartThread&) = delete;

    // Whether the work did its part; its failure, if any.
    bool join() {
        if (thread_.joinable()) thread_.join();
        return done_;
    }
    std::exception_ptr failure() const { return failure_; }

private:
    bool done_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

// The corner the first look asks for, out of the rows the decode has written.
void ShowFirstLook(const JpegDecodeControl& control, const Picture& picture, JDIMENSION rows, bool final) {
    Picture corner(std::min(control.firstLook->columns, picture.width()), int(rows));
    for (int y = 0; y < corner.height(); ++y) std::copy_n(picture.row(y), corner.width(), corner.row(y));
    control.firstLook->ready(std::move(corner), final);
}

JDIMENSION FirstLookRows(const JpegDecodeControl& control, JDIMENSION limit) {
    if (control.firstLook == nullptr || control.firstLook->rows <= 0 || control.firstLook->columns <= 0) return 0;
    return std::min(JDIMENSION(control.firstLook->rows), limit);
}

// An output pass's first rows read through a buffer of a few rows, their
// first columns kept in a corner: the picture's own rows stay untouched until
// the last pass writes them.
struct CornerJob {
    jpeg_decompress_struct* cinfo;
    Picture* corner;
    std::vector<Pixel>* buffer;  // kRows rows of the picture's width
    static constexpr JDIMENSION kRows = 16;
};

void ReadCornerStep(CornerJob* job) {
    jpeg_decompress_struct* cinfo = job->cinfo;
    Picture& corner = *job->corner;
    const std::size_t width = cinfo->output_width;
    std::array<JSAMPROW, CornerJob::kRows> rows;
    for (JDIMENSION i = 0; i < CornerJob::kRows; ++i)
        rows[i] = reinterpret_cast<JSAMPROW>(job->buffer->data() + i * width);
    while (cinfo->output_scanline < JDIMENSION(corner.height())) {
        const JDIMENSION first = cinfo->output_scanline;
        const JDIMENSION read =
            jpeg_read_scanlines(cinfo, rows.data(), std::min(CornerJob::kRows, JDIMENSION(corner.height()) - first));
        if (read == 0) break;
        for (JDIMENSION i = 0; i < read; ++i)
            std::copy_n(job->buffer->data() + i * width, corner.width(), corner.row(int(first + i)));
    }
}

// A progressive file's picture from its first scan: the corner only.
void ShowFirstScan(Decompression& session, DecodeJob& job, const JpegDecodeControl& control, JDIMENSION lookRows) {
    jpeg_decompress_struct& cinfo = session.cinfo;
    Picture corner(std::min(control.firstLook->columns, int(cinfo.output_width)), int(lookRows));
    std::vector<Pixel> buffer(std::size_t(cinfo.output_width) * CornerJob::kRows);
    CornerJob look{&cinfo, &corner, &buffer};
    session.run(StartOutputStep, job);
    session.run(ReadCornerStep, look);
    session.run(FinishOutputStep, job);
    control.firstLook->ready(std::move(corner), false);
}

// The rows of a pass up to `end`, the first look's first and shown as final.
void ReadRowsLooking(Decompression& session, DecodeJob& job, const Picture& picture, JDIMENSION end,
                     JDIMENSION lookRows, const JpegDecodeControl& control) {
    if (lookRows > 0) {
        job.readTo = lookRows;
        session.run(ReadRowsStep, job);
        ShowFirstLook(control, picture, lookRows, true);
    }
    job.readTo = end;
    session.run(ReadRowsStep, job);
}

// The last output pass of the upper decoder, up to row `end`: the first look's
// rows first and shown, the coefficients it has read given back as it goes.
void OutputUpperRows(Decompression& session, DecodeJob& job, const Picture& picture, JDIMENSION end,
                     JDIMENSION lookRows, const JpegDecodeControl& control) {
    ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&session.cinfo));
    session.run(StartOutputStep, job);
    ReadRowsLooking(session, job, picture, end, lookRows, control);
}

// A file of one scan: its rows in order, the lower ones perhaps by a second decoder.
void DecodeScan(std::span<const std::uint8_t> data, Decompression& session, DecodeJob& job, StopBridge& stop,
                Picture& picture, const std::optional<LowerPart>& lower, const JpegDecodeControl& control) {
    const JDIMENSION height = session.cinfo.output_height;
    const JDIMENSION upperEnd = lower ? lower->splitRow : height;
    const JDIMENSION lookRows = FirstLookRows(control, upperEnd);
    const auto upperRows = [&] {
        session.run(StartStep, job);
        ReadRowsLooking(session, job, picture, upperEnd, lookRows, control);
        session.run(EndStep, job);
    };
    if (!lower) {
        // A fresh picture's pages are provided on another core while libjpeg
        // decodes, ahead of the rows.
        const BackgroundFaultIn faultIn(FaultInRegion{picture.data(), picture.pixelCount() * sizeof(Pixel)});
        upperRows();
        return;
    }
    const std::size_t rowBytes = std::size_t(picture.width()) * sizeof(Pixel);
    const BackgroundFaultIn faultIn(
        FaultInRegion{picture.row(int(lower->splitRow)), rowBytes * (std::size_t(height) - lower->splitRow)},
        FaultInRegion{});
    // Either part failing stops the other; the first failure is the one reported.
    std::atomic<bool> failed = false;
    stop.alsoStop = &failed;
    LowerJob lowerJob{data, &*lower, &picture, stop};
    PartThread lowerPart(
        [&] {
            DecodeLowerPart(lowerJob);
            return true;
        },
        failed);
    std::exception_ptr upperFailure;
    try {
        upperRows();
    } catch (...) {
        upperFailure = std::current_exception();
        failed = true;
    }
    lowerPart.join();
    const std::exception_ptr lowerFailure = lowerPart.failure();
    if (upperFailure && !(lowerFailure && IsReadStopped(upperFailure))) std::rethrow_exception(upperFailure);
    if (lowerFailure) std::rethrow_exception(lowerFailure);
}

// Where a file of several scans has them: the segments before the first
// scan, then for each scan the segments after the scan before (tables), its
// SOS segment and its coded data, and the coefficients it codes; nothing
// unless every scan ends in the next segment's marker and the file in EOI.
struct ScanLayout {
    struct Scan {
        std::size_t tablesAt = 0, sosAt = 0, end = 0;
        std::array<std::uint64_t, 4> coefficients{};  // one bit a coefficient, a word a component
    };
    std::size_t firstScanAt = 0;
    std::vector<Scan> scans;
    int components = 0;
};

bool IsFrameMarker(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The end of coded data from `at`: the first marker other than a restart marker.
std::optional<std::size_t> CodedDataEnd(std::span<const std::uint8_t> data, std::size_t at) {
    while (at + 1 < data.size()) {
        const void* found = std::memchr(data.data() + at, 0xFF, data.size() - 1 - at);
        if (found == nullptr) return std::nullopt;
        at = std::size_t(static_cast<const std::uint8_t*>(found) - data.data());
        const std::uint8_t next = data[at + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
            at += 2;
        else if (next == 0xFF)
            ++at;
        else
            return at;
    }
    return std::nullopt;
}

std::optional<ScanLayout> ReadScanLayout(std::span<const std::uint8_t> data) {
    ScanLayout layout;
    std::array<int, 256> componentOf;
    componentOf.fill(-1);
    std::size_t at = 2;
    for (;;) {
        if (at + 2 > data.size() || data[at] != 0xFF) return std::nullopt;
        const std::uint8_t marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == JPEG_EOI) break;
        if (at + 4 > data.size()) return std::nullopt;
        const std::size_t length = BigEndian16(&data[at + 2]);
        if (length < 2 || at + 2 + length > data.size()) return std::nullopt;
        const std::uint8_t* body = &data[at + 4];
        if (IsFrameMarker(marker)) {
            if (length < 8) return std::nullopt;
            layout.components = body[5];
            if (layout.components < 1 || layout.components > 4 || length < 8 + 3u * std::size_t(layout.components))
                return std::nullopt;
            for (int c = 0; c < layout.components; ++c) componentOf[body[6 + 3 * c]] = c;
        }
        if (marker != 0xDA) {
            at += 2 + length;
            continue;
        }
        ScanLayout::Scan scan;
        if (layout.scans.empty()) layout.firstScanAt = at;
        scan.tablesAt = layout.scans.empty() ? at : layout.scans.back().end;
        scan.sosAt = at;
        const int count = body[0];
        if (count < 1 || count > 4 || length < 6 + 2u * std::size_t(count)) return std::nullopt;
        const int first = body[1 + 2 * count], last = body[2 + 2 * count];
        if (first > last || last > 63) return std::nullopt;
        const std::uint64_t band = (last == 63 ? ~0ull : (1ull << (last + 1)) - 1) & ~((1ull << first) - 1);
        for (int i = 0; i < count; ++i) {
            const int c = componentOf[body[1 + 2 * i]];
            if (c < 0) return std::nullopt;
            scan.coefficients[std::size_t(c)] |= band;
        }
        const std::optional<std::size_t> end = CodedDataEnd(data, at + 2 + length);
        if (!end) return std::nullopt;
        scan.end = *end;
        layout.scans.push_back(scan);
        at = *end;
    }
    if (layout.scans.size() < 2) return std::nullopt;
    return layout;
}

// The file's scans dealt out between two decoders: scans that code a
// coefficient of the same component stay together, in the file's order, so
// that each decoder reads every scan of the coefficients it decodes; the
// groups go to the decoder with fewer coded bytes so far, the first scan's
// to the first. Nothing when that would leave the second little to do.
std::optional<std::vector<int>> DealScans(const ScanLayout& layout) {
    const std::size_t count = layout.scans.size();
    std::vector<std::size_t> group(count);
    for (std::size_t i = 0; i < count; ++i) group[i] = i;
    const auto root = [&](std::size_t i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = 0; j < i; ++j)
            for (std::size_t c = 0; c < 4; ++c)
                if (layout.scans[i].coefficients[c] & layout.scans[j].coefficients[c]) group[root(i)] = root(j);
    std::vector<std::size_t> bytes(count, 0);
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t scanBytes = layout.scans[i].end - layout.scans[i].sosAt;
        bytes[root(i)] += scanBytes;
        total += scanBytes;
    }
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < count; ++i)
        if (root(i) == i) roots.push_back(i);
    if (roots.size() < 2) return std::nullopt;
    std::stable_sort(roots.begin(), roots.end(), [&](std::size_t a, std::size_t b) { return bytes[a] > bytes[b]; });
    std::vector<int> decoderOfRoot(count, -1);
    std::array<std::size_t, 2> load{};
    decoderOfRoot[root(0)] = 0;
    load[0] = bytes[root(0)];
    for (const std::size_t r : roots) {
        if (decoderOfRoot[r] >= 0) continue;
        const int d = load[1] < load[0] ? 1 : 0;
        decoderOfRoot[r] = d;
        load[std::size_t(d)] += bytes[r];
    }
    if (load[1] * 5 < total) return std::nullopt;
    std::vector<int> decoder(count);
    for (std::size_t i = 0; i < count; ++i) decoder[i] = decoderOfRoot[root(i)];
    return decoder;
}

// The file a decoder reads: every segment but the other decoder's scans.
std::vector<std::span<const std::uint8_t>> ScansOf(std::span<const std::uint8_t> data, const ScanLayout& layout,
                                                   const std::vector<int>& decoder, int which) {
    static const std::uint8_t kEnd[] = {0xFF, JPEG_EOI};
    std::vector<std::span<const std::uint8_t>> pieces{data.first(layout.firstScanAt)};
    for (std::size_t i = 0; i < layout.scans.size(); ++i) {
        const ScanLayout::Scan& scan = layout.scans[i];
        const std::size_t end = decoder[i] == which ? scan.end : scan.sosAt;
        if (end > scan.tablesAt) pieces.push_back(data.subspan(scan.tablesAt, end - scan.tablesAt));
    }
    pieces.emplace_back(kEnd);
    return pieces;
}

// Where the two decoders that read a file's scans apart meet: the second
// says whether it has read its scans, and how far its last scan has gone;
// the first whether the two go on to output the picture.
struct ApartMeeting {
    enum class Read { Reading, Done, Failed };
    enum class Next { Waiting, Output, GiveUp };
    std::mutex mutex;
    std::condition_variable changed;
    Read read = Read::Reading;
    Next next = Next::Waiting;
    JDIMENSION lastScanRows = 0;  // iMCU rows the second's last scan has read
    struct Told : RowsRead {
        ApartMeeting* meeting = nullptr;
    } told;

    ApartMeeting() {
        told.meeting = this;
        told.told = [](RowsRead& self, JDIMENSION rows) {
            static_cast<Told&>(self).meeting->set(&ApartMeeting::lastScanRows, rows);
        };
    }
    // Waits until the second's last scan has read more than `rows` iMCU rows,
    // or its reading has ended; gives how far it has gone, and whether it ended.
    std::pair<JDIMENSION, Read> awaitRows(JDIMENSION rows) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return lastScanRows > rows || read != Read::Reading; });
        return {lastScanRows, read};
    }

    template <typename Field, typename Value>
    void set(Field ApartMeeting::*field, Value value) {
        {
            const std::lock_guard lock(mutex);
            this->*field = value;
        }
        changed.notify_all();
    }
    template <typename Field, typename Value>
    Field await(Field ApartMeeting::*field, Value unset) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return this->*field != unset; });
        return this->*field;
    }
};

struct ApartJob {
    const std::vector<std::span<const std::uint8_t>>* pieces;
    const jpeg_decompress_struct* first;
    Picture* picture;
    StopBridge stop;
    ApartMeeting* meeting;
    JDIMENSION splitRow = 0;
    jpeg_decompress_struct* cinfo = nullptr;  // the second's, for the first to read while it waits
    bool outputStarted = false;
};

// The second decoder: reads its scans into the first's arrays, then outputs
// the rows from the split down once the first says so.
bool ReadScansApart(ApartJob& apart) {
    Decompression session;
    DecodeJob job{&session.cinfo, nullptr, 0, nullptr, false, &apart.stop.manager};
    job.pieces = apart.pieces;
    job.borrow = true;
    job.borrowFrom = apart.first;
    job.rowsRead = &apart.meeting->told;
    apart.cinfo = &session.cinfo;
    try {
        session.run(ReadHeaderStep, job);
        if (!job.borrowed) throw ReadStopped();
        session.run(SetUpStep, job);
        session.run(StartStep, job);
        session.run(ConsumeStep, job);
    } catch (...) {
        apart.meeting->set(&ApartMeeting::read, ApartMeeting::Read::Failed);
        throw;
    }
    apart.meeting->set(&ApartMeeting::read, ApartMeeting::Read::Done);
    if (apart.meeting->await(&ApartMeeting::next, ApartMeeting::Next::Waiting) != ApartMeeting::Next::Output)
        return false;
    apart.outputStarted = true;
    OutputRowsFrom(session, job, *apart.picture, apart.splitRow);
    return true;
}

// Once both have read their scans: whether every coefficient of the file is
// known, which each decoder says for the coefficients its scans code; if so,
// each component is given the quantisation table it was first coded with by
// the decoder that read its first scan, and both are told every coefficient
// is known, which keeps libjpeg's block smoothing off as for one decoder.
struct MeetJob {
    std::array<jpeg_decompress_struct*, 2> decoders;
    const ScanLayout* layout;
    const std::vector<int>* dealt;
    // The first decoder's scans were found whole before it began its output,
    // and it is told every coefficient is known already: it is not touched.
    bool firstKnown = false;
    bool complete = false;
};

// Whether decoder `which` knows every bit of every coefficient its scans code.
bool ScansKnown(const jpeg_decompress_struct& reader, const ScanLayout& layout, const std::vector<int>& dealt,
                int which) {
    if (reader.coef_bits == nullptr) return true;
    for (std::size_t i = 0; i < layout.scans.size(); ++i) {
        if (dealt[i] != which) continue;
        for (int c = 0; c < reader.num_components; ++c) {
            const std::uint64_t here = layout.scans[i].coefficients[std::size_t(c)];
            for (int k = 0; k < DCTSIZE2; ++k)
                if ((here >> k) & 1 && reader.coef_bits[c][k] != 0) return false;
        }
    }
    return true;
}

// The decoder that reads each component's first scan: -1 for one with none.
int FirstReaderOf(const ScanLayout& layout, const std::vector<int>& dealt, int c) {
    for (std::size_t i = 0; i < layout.scans.size(); ++i)
        if (layout.scans[i].coefficients[std::size_t(c)] != 0) return dealt[i];
    return -1;
}

void MeetStep(MeetJob* job) {
    const ScanLayout& layout = *job->layout;
    const std::vector<int>& dealt = *job->dealt;
    for (int which = job->firstKnown ? 1 : 0; which < 2; ++which)
        if (!ScansKnown(*job->decoders[std::size_t(which)], layout, dealt, which)) return;
    const int components = job->decoders[0]->num_components;
    for (int c = 0; c < components; ++c) {
        std::uint64_t coded = 0;
        for (const ScanLayout::Scan& scan : layout.scans) coded |= scan.coefficients[std::size_t(c)];
        if (coded != ~0ull && job->decoders[0]->progressive_mode) return;
        const int firstReader = FirstReaderOf(layout, dealt, c);
        if (firstReader < 0 || (job->firstKnown && firstReader != 0)) return;
        const jpeg_decompress_struct& reader = *job->decoders[std::size_t(firstReader)];
        if (reader.comp_info[c].quant_table == nullptr) return;
        GiveQuantTable(reader, *job->decoders[std::size_t(1 - firstReader)], c);
    }
    for (int which = job->firstKnown ? 1 : 0; which < 2; ++which) KnowEveryCoefficient(*job->decoders[std::size_t(which)]);
    job->complete = true;
}

// Whether the first decoder may output rows while the second still reads its
// last scan: its own scans are read whole, and it read the first scan of every
// component, so the quantisation tables it latched are the file's.
bool OutputsBehind(const jpeg_decompress_struct& first, const ScanLayout& layout, const std::vector<int>& dealt) {
    if (!first.progressive_mode || !ScansKnown(first, layout, dealt, 0)) return false;
    for (int c = 0; c < first.num_components; ++c)
        if (FirstReaderOf(layout, dealt, c) != 0 || first.comp_info[c].quant_table == nullptr) return false;
    return true;
}

JDIMENSION RowsPerIMCURow(const jpeg_decompress_struct& cinfo) {
    return JDIMENSION(cinfo.max_v_samp_factor) * JDIMENSION(cinfo.min_DCT_scaled_size);
}

// Outputs the rows the second decoder's last scan has passed, as it passes
// them, until its reading ends; gives the rows output. An output row may need
// the coefficients of the next iMCU row as well (the upsampling's context),
// so the rows stay two iMCU rows behind.
JDIMENSION OutputBehindTheLastScan(Decompression& session, DecodeJob& job, ApartMeeting& meeting) {
    const jpeg_decompress_struct& cinfo = session.cinfo;
    const JDIMENSION step = RowsPerIMCURow(cinfo);
    constexpr JDIMENSION kMargin = 2, kAtOnce = 4;  // iMCU rows
    JDIMENSION output = 0;
    for (;;) {
        const auto [passed, read] = meeting.awaitRows(output / step + kMargin + kAtOnce - 1);
        if (read != ApartMeeting::Read::Reading) return output;
        job.readTo = std::min(cinfo.output_height, (passed - kMargin) * step);
        session.run(ReadRowsStep, job);
        output = cinfo.output_scanline;
    }
}

// Where the second decoder takes over once every scan is read, the first
// having output `output` rows: halfway through the rest, on an iMCU row.
JDIMENSION SplitOfTheRest(const jpeg_decompress_struct& cinfo, JDIMENSION output) {
    const JDIMENSION step = RowsPerIMCURow(cinfo);
    const JDIMENSION half = output + (cinfo.output_height - output) / 2;
    return std::min(cinfo.output_height, std::max(output, half / step * step));
}

// A file of several scans read by two decoders at once, each its share of the
// scans into the same coefficient arrays, then output by both, the upper and
// the lower rows. Where the first may, it outputs rows while the second still
// reads, behind that one's last scan, and the rest is then shared out. False when the file does not lend itself to it, or the two
// could not do it (a failure, a file cut short): nothing is left in the
// picture to rely on, and the caller decodes the file the other way.
bool DecodeScansApart(std::span<const std::uint8_t> data, Picture& picture, const StopBridge& stop,
                      JDIMENSION splitRow, const JpegDecodeControl& control) {
    const std::optional<ScanLayout> layout = ReadScanLayout(data);
    if (!layout) return false;
    const std::optional<std::vector<int>> dealt = DealScans(*layout);
    if (!dealt) return false;
    const std::array<std::vector<std::span<const std::uint8_t>>, 2> pieces{ScansOf(data, *layout, *dealt, 0),
                                                                          ScansOf(data, *layout, *dealt, 1)};
    Decompression session;
    StopBridge firstStop = stop;
    DecodeJob job{&session.cinfo, nullptr, 0, nullptr, false, &firstStop.manager};
    job.pieces = &pieces[0];
    session.run(ReadHeaderStep, job);
    session.run(SetUpStep, job);
    jpeg_decompress_struct& cinfo = session.cinfo;
    if (!UsesHugePageCoefficientArrays(reinterpret_cast<j_common_ptr>(&cinfo)) || !job.multipleScans ||
        int(cinfo.output_width) != picture.width() || int(cinfo.output_height) != picture.height())
        return false;
    std::vector<JSAMPROW> rows = RowsFrom(picture, 0);
    job.rows = rows.data();
    const JDIMENSION height = cinfo.output_height;
    const JDIMENSION lookRows = FirstLookRows(control, splitRow);
    session.run(StartStep, job);  // the arrays, which the second decoder borrows

    ApartMeeting meeting;
    meeting.told.lastScan = int(std::count(dealt->begin(), dealt->end(), 1));
    std::atomic<bool> firstFailed = false, secondFailed = false;
    ApartJob apart{&pieces[1], &cinfo, &picture, stop, &meeting, splitRow};
    apart.stop.manager.progress_monitor = JpegCheckStop;
    apart.stop.alsoStop = &firstFailed;
    PartThread second([&] { return ReadScansApart(apart); }, secondFailed);
    const auto giveUp = [&] {
        firstFailed = true;
        meeting.set(&ApartMeeting::next, ApartMeeting::Next::GiveUp);
        second.join();
    };
    try {
        if (lookRows > 0) {
            job.firstScanOnly = true;
            session.run(ConsumeStep, job);
            ShowFirstScan(session, job, control, lookRows);
            job.firstScanOnly = false;
        }
        session.run(ConsumeStep, job);
        // With its own scans whole, and the first of every component among
        // them, this decoder outputs the rows the second's last scan has
        // passed while that scan goes on.
        JDIMENSION output = 0;
        const bool behind = OutputsBehind(cinfo, *layout, *dealt);
        if (behind) {
            KnowEveryCoefficient(cinfo);
            ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&cinfo));
            session.run(StartOutputStep, job);
            output = OutputBehindTheLastScan(session, job, meeting);
        }
        if (meeting.await(&ApartMeeting::read, ApartMeeting::Read::Reading) != ApartMeeting::Read::Done) {
            giveUp();
            if (IsReadStopped(second.failure())) throw ReadStopped();
            return false;
        }
        MeetJob meet{{&cinfo, apart.cinfo}, &*layout, &*dealt, behind};
        session.run(MeetStep, meet);
        if (!meet.complete) {
            giveUp();
            return false;
        }
        if (behind) {
            // The rest is shared out anew: what is left below what this one has output.
            apart.splitRow = SplitOfTheRest(cinfo, output);
            meeting.set(&ApartMeeting::next, ApartMeeting::Next::Output);
            // The corner is shown as final only now that the file has proved whole.
            const JDIMENSION look = std::min(lookRows, apart.splitRow);
            if (look > 0 && look <= output) ShowFirstLook(control, picture, look, true);
            ReadRowsLooking(session, job, picture, apart.splitRow, look > output ? look : 0, control);
        } else {
            meeting.set(&ApartMeeting::next, ApartMeeting::Next::Output);
            OutputUpperRows(session, job, picture, splitRow, lookRows, control);
        }
        if (!second.join()) {
            // Its rows are output here, unless it had begun giving back their coefficients.
            if (apart.outputStarted && second.failure()) std::rethrow_exception(second.failure());
            job.readTo = height;
            session.run(ReadRowsStep, job);
        }
        session.run(FinishOutputStep, job);
        session.run(FinishStep, job);
    } catch (const ReadStopped&) {
        giveUp();
        throw;
    } catch (...) {
        // A failure of its own share is reported as one decoder reports the file's.
        giveUp();
        if (apart.outputStarted) throw;
        return false;
    }
    return true;
}

// A file of several scans: read whole, then output; its first scan shown
// first when asked, and its rows from the split down output by a second
// decoder from the same coefficients. Should that decoder not do its part,
// this one outputs those rows too, so that the pixels are always one
// decoder's.
void DecodeScans(std::span<const std::uint8_t> data, Decompression& session, DecodeJob& job, StopBridge& stop,
                 Picture& picture, const std::optional<LowerPart>& lower, const JpegDecodeControl& control) {
    jpeg_decompress_struct& cinfo = session.cinfo;
    const JDIMENSION height = cinfo.output_height;
    const JDIMENSION upperEnd = lower ? lower->splitRow : height;
    const JDIMENSION lookRows = FirstLookRows(control, upperEnd);
    // The picture's pages come as the last output pass writes them, while it
    // gives back the arrays' pages it has read: the two are not held whole at once.

    ScansHandover handover;
    handover.upper = &cinfo;
    // The lower decoder stops when this one fails; this one goes on when it fails.
    std::atomic<bool> failed = false, lowerFailed = false;
    std::optional<ScansLowerJob> lowerJob;
    std::optional<PartThread> lowerPart;
    if (lower) {
        StopBridge lowerStop = stop;
        lowerStop.manager.progress_monitor = JpegCheckStop;
        lowerStop.alsoStop = &failed;
        lowerJob.emplace(ScansLowerJob{data, lower->splitRow, &picture, lowerStop, &handover});
        lowerPart.emplace([&] { return OutputLowerRows(*lowerJob); }, lowerFailed);
    }
    try {
        session.run(StartStep, job);
        if (lookRows > 0) {
            job.firstScanOnly = true;
            session.run(ConsumeStep, job);
            if (!jpeg_input_complete(&cinfo)) ShowFirstScan(session, job, control, lookRows);
            job.firstScanOnly = false;
        }
        session.run(ConsumeStep, job);
        handover.set(ScansHandover::State::Read);
        OutputUpperRows(session, job, picture, upperEnd, lookRows, control);
        if (lowerPart && !lowerPart->join() && upperEnd < height) {
            // The lower decoder gave up before its output, or failed: its rows
            // are output here, unless it had begun giving back their coefficients.
            if (lowerJob->outputStarted && lowerPart->failure()) std::rethrow_exception(lowerPart->failure());
            job.readTo = height;
            session.run(ReadRowsStep, job);
        }
    } catch (...) {
        failed = true;
        handover.set(ScansHandover::State::GaveUp);
        if (lowerPart) lowerPart->join();  // before the arrays it may be reading go
        throw;
    }
    session.run(FinishOutputStep, job);
    session.run(FinishStep, job);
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
    // Looked at between rows and scans: the stop asked for, and the other part's failure.
    StopBridge stop{};
    stop.manager.progress_monitor = JpegCheckStop;
    stop.stop = control.stop;
    job.progress = &stop.manager;
    session.run(ReadHeaderStep, job);
    session.run(SetUpStep, job);
    const jpeg_decompress_struct& cinfo = session.cinfo;
    if (!WithinPictureLimit(cinfo.output_width, cinfo.output_height)) ThrowJpegError(JERR_IMAGE_TOO_BIG);

    picture.resize(int(cinfo.output_width), int(cinfo.output_height));
    std::vector<JSAMPROW> rows = RowsFrom(picture, 0);
    job.rows = rows.data();
    const std::optional<LowerPart> lower =
        control.oneThread ? std::nullopt : PlanSplit(data, session.cinfo, job.multipleScans);
    // Inks are no pixels to look at yet.
    JpegDecodeControl steering = control;
    if (FourComponents(cinfo)) steering.firstLook = nullptr;
    if (steering.firstLook != nullptr && steering.firstLook->begun) steering.firstLook->begun();
    if (job.multipleScans) {
        if (!lower || !DecodeScansApart(data, picture, stop, lower->splitRow, steering))
            DecodeScans(data, session, job, stop, picture, lower, steering);
    } else
        DecodeScan(data, session, job, stop, picture, lower, steering);

    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    picture.format = {grey, grey ? 8 : 24};
    picture.transparentColor.reset();
    if (!FourComponents(cinfo)) return JpegInks::None;
    if (control.keepInks) return cinfo.saw_Adobe_marker ? JpegInks::Inverted : JpegInks::Plain;
    CmykToRgb(picture, cinfo.saw_Adobe_marker);
    return JpegInks::None;
}

void InksToPixels(Picture& picture, bool inverted) { CmykToRgb(picture, inverted); }

std::optional<JpegSplit> PlanJpegSplit(std::span<const std::uint8_t> data) {
    Decompression session;
    DecodeJob job{&session.cinfo, data.data(), data.size(), nullptr, false};
    session.run(ReadHeaderStep, job);
    session.run(SetUpStep, job);
    const std::optional<LowerPart> lower = PlanSplit(data, session.cinfo, job.multipleScans);
    if (!lower) return std::nullopt;
    const std::optional<ScanLayout> layout = job.multipleScans ? ReadScanLayout(data) : std::nullopt;
    return JpegSplit{int(lower->splitRow), lower->entered.has_value(), layout && DealScans(*layout)};
}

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
