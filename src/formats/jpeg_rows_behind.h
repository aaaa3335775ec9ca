#pragma once

#include <atomic>
#include <functional>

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

// Runs `read` on a thread of its own, its reading's end told to `progress`
// (which `read` tells of the rows it passes), while this thread outputs the
// pass's rows behind it, and every row once it has read the file whole. The
// reader's failure makes readFailed true and is the one thrown (the file's,
// as one decoder meets it); else the output's own, which makes outputFailed
// true (a stop, or one it caused in the reader). Gives what `read` gave:
// false where it found the file needs another decoder.
bool OutputBehindReader(BehindPass& pass, ScanProgress& progress, std::atomic<bool>& readFailed,
                        std::atomic<bool>& outputFailed, const std::function<bool()>& read);

}  // namespace kadrix::jpeg
