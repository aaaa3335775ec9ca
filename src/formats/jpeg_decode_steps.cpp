/*
 * Splits the use of a libjpeg decompressor into steps for Decompression::run, which leave their
 * results in the job struct or in cinfo. OpenStep and StartStep come first; in buffered-image mode
 * ConsumeStep then takes in the file while output passes are started, read and finished.
 * OpenToOutput and OpenToOutputOf combine these steps into a decompressor that outputs
 * coefficients another decoder has read.
 */
#include "formats/jpeg_decode_steps.h"

#include <cstring>
#include <optional>

#include "formats/jpeg_coefficient_memory.h"
#include "formats/jpeg_markers.h"
#include "formats/jpeg_scan_progress.h"

namespace kadrix::jpeg {

bool FourComponents(const jpeg_decompress_struct& cinfo) {
    return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

void OpenStep(OpenJob* job) {
    jpeg_decompress_struct* cinfo = job->cinfo;
    jpeg_create_decompress(cinfo);
    cinfo->progress = job->progress;  // after the create, which clears the object
    const auto common = reinterpret_cast<j_common_ptr>(cinfo);
    UseHugePageCoefficientArrays(common, job->faultInAhead);
    if (job->arrays != Arrays::Own)
        job->borrowed = BorrowCoefficientArrays(
            common, job->arrays == Arrays::BorrowNow ? reinterpret_cast<const jpeg_common_struct*>(job->lender) : nullptr);
    if (job->pieces)
        ReadFromPieces(cinfo, job->pieces);
    else
        jpeg_mem_src(cinfo, job->data.data(), static_cast<unsigned long>(job->data.size()));
    jpeg_read_header(cinfo, TRUE);

    // Set after jpeg_read_header, which puts its own defaults in these fields.
    cinfo->scale_num = 1;
    cinfo->scale_denom = 1;
    cinfo->dct_method = JDCT_FLOAT;
    cinfo->do_fancy_upsampling = TRUE;
    cinfo->do_block_smoothing = TRUE;
    // Four-component files arrive as CMYK (libjpeg turns YCCK into it), one byte
    // per ink in the picture's own four bytes, and are converted afterwards.
    cinfo->out_color_space = FourComponents(*cinfo) ? JCS_CMYK : kPixelSpace;
    // Also true of a baseline file whose first scan lacks some components, not only of a
    // progressive one.
    job->multipleScans = jpeg_has_multiple_scans(cinfo) != FALSE;
    cinfo->buffered_image = job->multipleScans || job->buffered ? TRUE : FALSE;
    jpeg_calc_output_dimensions(cinfo);
}

std::vector<JSAMPROW> RowsFrom(Picture& picture, int from) {
    std::vector<JSAMPROW> rows;
    rows.reserve(std::size_t(picture.height() - from));
    for (int y = from; y < picture.height(); ++y) rows.push_back(reinterpret_cast<JSAMPROW>(picture.row(y)));
    return rows;
}

// In buffered-image mode this sets up the decoder and realizes its arrays, but decodes no coded
// data yet.
void StartStep(jpeg_decompress_struct* cinfo) { jpeg_start_decompress(cinfo); }

void ReadRowsStep(RowsJob* job) {
    jpeg_decompress_struct* cinfo = job->cinfo;
    while (cinfo->output_scanline < job->readTo) {
        const JDIMENSION done = cinfo->output_scanline;
        // libjpeg may give fewer rows than asked for, hence the loop; zero ends it, or it would
        // spin. With firstRow 40 and output_scanline 48, the next row goes to rows[8].
        if (jpeg_read_scanlines(cinfo, job->rows + (done - job->firstRow), job->readTo - done) == 0) break;
    }
}

void FinishStep(jpeg_decompress_struct* cinfo) { jpeg_finish_decompress(cinfo); }

void AbortStep(jpeg_decompress_struct* cinfo) { jpeg_abort_decompress(cinfo); }

void ConsumeStep(ConsumeJob* job) {
    jpeg_decompress_struct* cinfo = job->cinfo;
    for (;;) {
        // After a completed scan markers come next, and input_iMCU_row is already one past the
        // last row, so there is no row to wait for.
        if (job->gate != nullptr && job->rowNext &&
            job->gate->awaitReadable(cinfo->input_iMCU_row).reading == ScanProgress::Reading::Failed) {
            cinfo->err->msg_code = kStoppedCode;
            cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
        }
        const int read = jpeg_consume_input(cinfo);
        job->rowNext = read != JPEG_SCAN_COMPLETED;
        if (read == JPEG_REACHED_EOI) job->ended = true;
        if (read == JPEG_REACHED_EOI || read == JPEG_SUSPENDED) return;
        if (read == JPEG_SCAN_COMPLETED && job->firstScanOnly) return;
        // input_iMCU_row has already moved on, so it counts the rows finished: a scan of 50 tells
        // 1 after its first row and 50 on completion. A toldScan of 0 tells every scan.
        if (job->told != nullptr && (job->toldScan == 0 || cinfo->input_scan_number == job->toldScan) &&
            (read == JPEG_ROW_COMPLETED || read == JPEG_SCAN_COMPLETED))
            job->told->passed(cinfo->input_iMCU_row);
        if (job->oneRow) return;
        // libjpeg looks at the stop flag only between output rows.
        if (cinfo->progress != nullptr) cinfo->progress->progress_monitor(reinterpret_cast<j_common_ptr>(cinfo));
    }
}

void StartOutputStep(RowsJob* job) {
    jpeg_start_output(job->cinfo, job->cinfo->input_scan_number);
    if (job->firstRow > 0) jpeg_skip_scanlines(job->cinfo, job->firstRow);
}

// The pass may be closed with rows left; libjpeg then reads on until the scan being output is
// behind it.
void FinishOutputStep(jpeg_decompress_struct* cinfo) { jpeg_finish_output(cinfo); }

void GiveQuantTable(const jpeg_decompress_struct& from, jpeg_decompress_struct& to, int c) {
    // The table is null until a scan with this component has begun. It is copied, not pointed to,
    // because `from` frees its own with its image pool.
    JQUANT_TBL*& table = to.comp_info[c].quant_table;
    if (table == nullptr)
        table = static_cast<JQUANT_TBL*>(
            to.mem->alloc_small(reinterpret_cast<j_common_ptr>(&to), JPOOL_IMAGE, sizeof(JQUANT_TBL)));
    *table = *from.comp_info[c].quant_table;
}

void KnowEveryCoefficient(jpeg_decompress_struct& cinfo) {
    // Zero means known to the last bit, so block smoothing finds nothing to estimate. Only
    // progressive files have coef_bits.
    if (cinfo.coef_bits != nullptr)
        std::memset(cinfo.coef_bits, 0, sizeof(int[DCTSIZE2]) * std::size_t(cinfo.num_components));
}

bool EveryCoefficientKnown(const jpeg_decompress_struct& cinfo) {
    if (cinfo.coef_bits == nullptr) return true;
    for (int c = 0; c < cinfo.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (cinfo.coef_bits[c][k] != 0) return false;
    return true;
}

JDIMENSION RowsPerIMCURow(const jpeg_decompress_struct& cinfo) {
    // With 4:2:0 sampling at full size this is 2 * 8 = 16 rows; without vertical subsampling it is
    // 8.
    return JDIMENSION(cinfo.max_v_samp_factor) * JDIMENSION(cinfo.min_DCT_scaled_size);
}

bool OpenToOutput(Decompression& session, std::span<const std::uint8_t> data, Pieces& pieces,
                  jpeg_progress_mgr* progress, bool oneScan, std::span<const std::uint8_t> after) {
    const std::optional<FirstScan> scan = FindFirstScan(data);
    if (!scan) return false;
    static const std::uint8_t kEnd[] = {0xFF, JPEG_EOI};
    // libjpeg meets the scan's header and then at once the end marker, or `after`, with no coded
    // data between. kEnd is static because `pieces` keeps only a view of it.
    pieces = Pieces{data.first(scan->codedAt), after.empty() ? std::span<const std::uint8_t>(kEnd) : after};
    OpenJob open{&session.cinfo, {}, &pieces, progress, Arrays::BorrowLater};
    open.buffered = true;
    session.run(OpenStep, open);
    if (!open.borrowed || open.multipleScans == oneScan) return false;
    session.run(StartStep, session.cinfo);
    ConsumeJob toTheEnd{&session.cinfo};
    // Reading to the end now lets whatever this decompressor writes land in its scratch rows. Done
    // after lending, it would overwrite the owner's coefficients.
    session.run(ConsumeStep, toTheEnd);
    return true;
}

namespace {

struct LendJob {
    const jpeg_decompress_struct* owner;
    jpeg_decompress_struct* borrower;
    bool lent = false;
};

void LendStep(LendJob* job) {
    job->lent = LendCoefficientArrays(reinterpret_cast<const jpeg_common_struct*>(job->owner),
                                      reinterpret_cast<j_common_ptr>(job->borrower));
}

}  // namespace

bool OpenToOutputOf(const jpeg_decompress_struct& owner, Decompression& session, std::span<const std::uint8_t> data,
                    Pieces& pieces, jpeg_progress_mgr* progress, std::span<const std::uint8_t> after) {
    // The owner must have been through StartStep, since arrays not yet realized cannot be lent.
    if (!OpenToOutput(session, data, pieces, progress, true, after)) return false;
    LendJob lend{&owner, &session.cinfo};
    session.run(LendStep, lend);
    return lend.lent;
}


}  // namespace kadrix::jpeg
