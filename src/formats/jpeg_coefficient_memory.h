#pragma once

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "base/fault_in.h"

namespace kadrix {

// Gives a libjpeg decompressor whole-image coefficient arrays (a progressive
// file needs them: 72 MB for a 24-megapixel 4:2:0 photo) in one huge-page-backed
// mapping instead of libjpeg's malloc'd rows of 4 KiB pages. Every scan sweeps
// these arrays again; with 2 MiB pages they cost 36 page faults instead of some
// 18000, and fewer TLB misses. The mapping arrives zeroed, which is the zeroing
// libjpeg asks of it, so nothing is written twice. Its pages are faulted in on
// another core from the end while the first scan fills them from the front. It
// is unmapped when libjpeg frees its image pool or is destroyed.
//
// Call inside a libjpeg step, right after jpeg_create_decompress: it allocates
// from libjpeg's permanent pool, so it may end in error_exit. Uses the object's
// client_data. With a memory limit in force (JPEGMEM) libjpeg's own manager
// keeps the arrays, as it alone decides what fits under it. Without
// faultInAhead the pages come as the scans first write them.
void UseHugePageCoefficientArrays(jpeg_common_struct* cinfo, bool faultInAhead = true);

// Whether the decompressor has the arrays above.
bool UsesHugePageCoefficientArrays(const jpeg_common_struct* cinfo);

// Two decompressors of one file may share the arrays, so that the second
// outputs rows of what the first has read: the second, told to borrow right
// after UseHugePageCoefficientArrays, maps nothing, and until the arrays are
// lent every row of each of its arrays is one scratch row, which takes what
// its own reading of the file writes. Lending points the borrower's rows at
// the owner's, which must outlive the borrower's use; the borrower may read a
// row only once the owner has written it for good, which the caller sees to
// (the owner may still be reading later rows). False, and nothing lent, when
// either keeps libjpeg's own arrays or their arrays differ.
//
// Told to borrow `from` a decompressor whose arrays are realized already, the
// borrower's arrays are that one's from the start: the two may then read
// different scans of one file into them at once, each writing coefficients
// the other does not touch.
bool BorrowCoefficientArrays(jpeg_common_struct* cinfo, const jpeg_common_struct* from = nullptr);
bool LendCoefficientArrays(const jpeg_common_struct* owner, jpeg_common_struct* borrower);

// The rows of the decompressor's whole-image coefficient array of a component
// (libjpeg asks for one a component, in order), once realized; null when it
// keeps libjpeg's own arrays or has none. For a decoder of the coded data of
// its own, which writes the coefficients libjpeg would.
JBLOCKROW* CoefficientRowsOf(const jpeg_common_struct* cinfo, int component);

// For the last output pass: each array's rows are given back as the
// decompressor passes them, so that the picture it writes takes the place of
// the coefficients it read. Nothing may read them again. With iMCURows set,
// only the rows of iMCU rows fromIMCURow to beforeIMCURow (of iMCURows) go:
// the others are another decompressor's to read. May be called again to move
// those bounds, before the pass reaches them.
void ReleaseCoefficientRowsAsRead(jpeg_common_struct* cinfo, JDIMENSION fromIMCURow = 0, JDIMENSION beforeIMCURow = 0,
                                  JDIMENSION iMCURows = 0);


}  // namespace kadrix
