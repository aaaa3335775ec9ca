#pragma once

struct jpeg_common_struct;

namespace kadrix {

// Gives a libjpeg decompressor whole-image coefficient arrays (a progressive
// file needs them: 72 MB for a 24-megapixel 4:2:0 photo) in huge-page-backed
// mappings, one per component, instead of libjpeg's malloc'd 4 KiB pages, whose
// first touch costs several times the decoding of a baseline file here. The
// mappings arrive zeroed, which is the zeroing libjpeg asks of them, so none is
// written twice. They are unmapped when libjpeg frees its image pool or is
// destroyed.
//
// Call inside a libjpeg step, right after jpeg_create_decompress: it allocates
// from libjpeg's permanent pool, so it may end in error_exit. Uses the object's
// client_data. With a memory limit in force (JPEGMEM) libjpeg's own manager
// keeps the arrays, as it alone decides what fits under it.
void UseHugePageCoefficientArrays(jpeg_common_struct* cinfo);

}  // namespace kadrix
