#pragma once

#include "formats/first_look.h"
#include "formats/jpeg_decode_steps.h"
#include "formats/jpeg_scan_progress.h"

// An output pass that follows a reader still writing the coefficients it
// outputs, RowsOutputBehind rows behind it.

namespace kadrix::jpeg {

// The rows of a started output pass, and the first look it owes.
struct BehindPass {
    Decompression* session;
    RowsJob* rows;
    const Picture* picture;
    const FirstLookRequest* look = nullptr;
    JDIMENSION lookRows = 0;  // shown, as final, once written; 0 for none
};

// Outputs the pass's rows up to `to` (never back), showing the first look on the way.
void OutputRowsTo(BehindPass& pass, JDIMENSION to);

// Outputs rows as the reader's progress allows until its reading ends, a few
// iMCU rows at a time; gives how it ended. The rows then output are
// pass.rows->cinfo->output_scanline.
ScanProgress::Reading OutputBehind(BehindPass& pass, ScanProgress& progress);

}  // namespace kadrix::jpeg
