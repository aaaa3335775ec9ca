#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/picture.h"
#include "formats/jpeg_piece_source.h"
#include "formats/jpeg_session.h"

// The decode's libjpeg steps, each run through Session::run: opening a file
// (header and the program's parameters), reading rows, reading scans in
// buffered-image mode and the output passes over them.

namespace kadrix::jpeg {

// How a decompressor holds a file's coefficients when it needs them whole.
enum class Arrays {
    Own,          // in a mapping of its own (UseHugePageCoefficientArrays)
    BorrowLater,  // scratch rows until another's are lent to it
    BorrowNow,    // from the start those of `lender`, whose arrays are realized
};

struct OpenJob {
    jpeg_decompress_struct* cinfo;
    std::span<const std::uint8_t> data;  // read from here, unless pieces are set
    const Pieces* pieces = nullptr;
    jpeg_progress_mgr* progress = nullptr;
    Arrays arrays = Arrays::Own;
    const jpeg_decompress_struct* lender = nullptr;
    // Buffered-image mode even for a file of one scan, so that its
    // coefficients are kept whole for another decompressor to output.
    bool buffered = false;
    // Whether the mapping is faulted in ahead on another core (Arrays::Own).
    bool faultInAhead = true;
    // Set by the step.
    bool borrowed = false;      // the arrays could be borrowed as asked
    bool multipleScans = false;
};

// Creates the decompressor, reads the header and sets the program's
// parameters: full size, floating-point IDCT, fancy upsampling, block
// smoothing, pixels (or a four-component file's inks). A file of several
// scans, or one asked so, is decoded in buffered-image mode, whose last
// output pass gives the pixels the plain mode gives.
void OpenStep(OpenJob* job);

bool FourComponents(const jpeg_decompress_struct& cinfo);

// Rows for libjpeg to write: rows[0] is picture row `firstRow`.
struct RowsJob {
    jpeg_decompress_struct* cinfo;
    JSAMPARRAY rows;
    JDIMENSION firstRow = 0;
    JDIMENSION readTo = 0;  // ReadRowsStep reads the rows up to this one
};

// The picture's rows from `from` on, for libjpeg to write.
std::vector<JSAMPROW> RowsFrom(Picture& picture, int from);

void StartStep(jpeg_decompress_struct* cinfo);
void ReadRowsStep(RowsJob* job);
void FinishStep(jpeg_decompress_struct* cinfo);
// Gives up a decode whose remaining rows another decoder writes.
void AbortStep(jpeg_decompress_struct* cinfo);

// Buffered-image mode: reads the file's scans, to the end of the first or of
// the file. Whoever waits on a scan's progress is told of each iMCU row of
// coefficients it completes.
class ScanProgress;
struct ConsumeJob {
    jpeg_decompress_struct* cinfo;
    bool firstScanOnly = false;
    ScanProgress* told = nullptr;
    int toldScan = 0;  // the decoder's own number of the scan told of; 0 for every scan
    // Each iMCU row of a scan is read only once this reader's has passed it;
    // a gate whose reading failed stops this one.
    ScanProgress* gate = nullptr;
    bool oneRow = false;  // returns after each call of libjpeg's, which reads a row or the markers after a scan
    bool ended = false;   // set once the end of the file is read
    // Whether the next call decodes a row (rather than reading the markers after a scan).
    bool rowNext = true;
};
void ConsumeStep(ConsumeJob* job);

// An output pass of what the scans read so far give, its rows from
// job->firstRow; and its end.
void StartOutputStep(RowsJob* job);
void FinishOutputStep(jpeg_decompress_struct* cinfo);

// Inside a step: gives component c of `to` the quantisation table `from`
// decoded it with (libjpeg latches it at the component's first scan).
void GiveQuantTable(const jpeg_decompress_struct& from, jpeg_decompress_struct& to, int c);

// Tells a decoder that every bit of every coefficient is known, so that its
// output passes do no block smoothing.
void KnowEveryCoefficient(jpeg_decompress_struct& cinfo);

// Whether a decoder knows every bit of every coefficient its scans coded.
bool EveryCoefficientKnown(const jpeg_decompress_struct& cinfo);

JDIMENSION RowsPerIMCURow(const jpeg_decompress_struct& cinfo);

// A decompressor that outputs what another reads: it reads the file's header
// and its first scan's with no coded data (`pieces` keeps them, and must
// outlive it), then `after` (an end of image unless given: what follows the
// scan, read as one decoder reads it), so that libjpeg's state is that of a
// file read to its end, in buffered-image mode, its arrays scratch rows until
// another's are lent to it. False when the file has no scan or the arrays
// cannot be borrowed; for a file of one scan, unless asked.
bool OpenToOutput(Decompression& session, std::span<const std::uint8_t> data, Pieces& pieces,
                  jpeg_progress_mgr* progress, bool oneScan, std::span<const std::uint8_t> after = {});

// OpenToOutput for a file of one scan, then the owner's arrays lent to it:
// the output of what the owner reads. False where either cannot be done.
bool OpenToOutputOf(const jpeg_decompress_struct& owner, Decompression& session, std::span<const std::uint8_t> data,
                    Pieces& pieces, jpeg_progress_mgr* progress, std::span<const std::uint8_t> after = {});


}  // namespace kadrix::jpeg
