/*
 * Outputs a picture's rows while another thread is still reading its coefficients.
 * OutputBehindReader starts the reader and runs OutputBehind on the calling thread, which sleeps
 * on the shared progress and has OutputRowsTo write what may be written. The last rows wait until
 * the reading has ended as Done.
 */
#include "formats/jpeg_rows_behind.h"

#include "formats/jpeg_first_look.h"
#include "formats/jpeg_part_thread.h"
#include "formats/picture_file.h"

namespace kadrix::jpeg {

void OutputRowsTo(BehindPass& pass, JDIMENSION to) {
    jpeg_decompress_struct& cinfo = *pass.rows->cinfo;
    // Stops exactly at the look's last row to show it before going on; zeroing lookRows makes this
    // happen once.
    if (pass.lookRows > 0 && to >= pass.lookRows) {
        pass.rows->readTo = pass.lookRows;
        pass.session->run(ReadRowsStep, *pass.rows);
        ShowCorner(*pass.look, *pass.picture, pass.lookRows, true);
        pass.lookRows = 0;
    }
    if (to <= cinfo.output_scanline) return;
    pass.rows->readTo = to;
    pass.session->run(ReadRowsStep, *pass.rows);
}

ScanProgress::Reading OutputBehind(BehindPass& pass, ScanProgress& progress) {
    const jpeg_decompress_struct& cinfo = *pass.rows->cinfo;
    const JDIMENSION step = RowsPerIMCURow(cinfo);
    // Each wait costs a wake-up of this thread: it waits for a few rows at once.
    constexpr JDIMENSION kAtOnce = 4;
    for (;;) {
        const JDIMENSION output = cinfo.output_scanline;
        // With 16 pixel rows to an iMCU row and 32 output, this waits for more than 7 iMCU rows.
        // At 8, rows up to 96 may be written, four iMCU rows more. Near the bottom, the reading's
        // end is what wakes it.
        const ScanProgress::Seen seen = progress.awaitBeyond(output / step + kIMCURowsBehind + kAtOnce - 1);
        if (seen.reading != ScanProgress::Reading::Going) return seen.reading;
        OutputRowsTo(pass, RowsOutputBehind(seen.rows, false, step, cinfo.output_height));
    }
}

bool OutputBehindReader(BehindPass& pass, ScanProgress& progress, std::atomic<bool>& readFailed,
                        std::atomic<bool>& outputFailed, const std::function<bool()>& read) {
    PartThread reading(
        [&] {
            bool whole = false;
            try {
                whole = read();
            } catch (...) {
                // Without this the output thread could wait forever. The exception goes on to
                // PartThread, which keeps it.
                progress.end(ScanProgress::Reading::Failed);
                throw;
            }
            progress.end(whole ? ScanProgress::Reading::Done : ScanProgress::Reading::Failed);
            return whole;
        },
        readFailed);
    std::exception_ptr outputFailure;
    try {
        if (OutputBehind(pass, progress) == ScanProgress::Reading::Done)
            OutputRowsTo(pass, pass.rows->cinfo->output_height);
    } catch (...) {
        outputFailure = std::current_exception();
        outputFailed = true;
    }
    const bool whole = reading.join();
    // A reader that stopped only because the output failed gives way to the output's failure.
    if (reading.failure() && !(outputFailure && IsReadStopped(reading.failure())))
        std::rethrow_exception(reading.failure());
    if (outputFailure) std::rethrow_exception(outputFailure);
    return whole;
}

}  // namespace kadrix::jpeg
