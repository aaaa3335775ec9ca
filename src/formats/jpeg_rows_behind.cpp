#include "formats/jpeg_rows_behind.h"

#include "formats/jpeg_first_look.h"

namespace kadrix::jpeg {

void OutputRowsTo(BehindPass& pass, JDIMENSION to) {
    jpeg_decompress_struct& cinfo = *pass.rows->cinfo;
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
        const ScanProgress::Seen seen = progress.awaitBeyond(output / step + kIMCURowsBehind + kAtOnce - 1);
        if (seen.reading != ScanProgress::Reading::Going) return seen.reading;
        OutputRowsTo(pass, RowsOutputBehind(seen.rows, false, step, cinfo.output_height));
    }
}

}  // namespace kadrix::jpeg
