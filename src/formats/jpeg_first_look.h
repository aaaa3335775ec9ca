#pragma once

#include "formats/first_look.h"
#include "formats/jpeg_decode_steps.h"

// The first look of a decode: the corner of the picture handed over before
// the decode ends, from rows written for good or from a progressive file's
// first scan.

namespace kadrix::jpeg {

// The rows of the corner wanted, at most `limit`; 0 when none is wanted.
JDIMENSION FirstLookRows(const FirstLookRequest* look, JDIMENSION limit);

// Hands over the corner of the picture's first `rows` rows, written for good.
void ShowCorner(const FirstLookRequest& look, const Picture& picture, JDIMENSION rows, bool final);

// Hands over the corner of a progressive file from the scans read so far,
// through an output pass whose rows go to a small buffer: the picture's own
// rows stay untouched until the last pass writes them.
void ShowFirstScan(Decompression& session, const FirstLookRequest& look, JDIMENSION rows);

// The rows of a pass up to `end`, the first look's first and shown as final.
void ReadRowsLooking(Decompression& session, RowsJob& job, const Picture& picture, JDIMENSION end,
                     JDIMENSION lookRows, const FirstLookRequest* look);

}  // namespace kadrix::jpeg
